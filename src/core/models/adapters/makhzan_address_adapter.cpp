/*
 * Stores an address as three indexed fields. None is optional: a missing or null one raises the
 * store's type error on reading.
 */
#include "core/models/adapters/makhzan_address_adapter.h"

MakhzanAddress MakhzanAddressAdapter::read(BinaryReader &reader)
{
    const Fields f = readFields(reader);
    return MakhzanAddress(intField(f, 0), intField(f, 1), textField(f, 2));
}

void MakhzanAddressAdapter::write(BinaryWriter &writer, const MakhzanAddress &a)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(a.o));
    writeField(writer, 1, KestoValue(a.code));
    writeField(writer, 2, KestoValue(a.address));
}

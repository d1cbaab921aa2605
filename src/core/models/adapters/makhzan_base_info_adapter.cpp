/*
 * Stores the address list and an optional server address; a missing server address is still
 * written, as null, so the count stays 2.
 */
#include "core/models/adapters/makhzan_base_info_adapter.h"

MakhzanBaseInfo MakhzanBaseInfoAdapter::read(BinaryReader &reader)
{
    Fields f = readFields(reader);
    // There is no field 0.
    return MakhzanBaseInfo(listField<MakhzanAddress>(f, 1), nullableTextField(f, 2));
}

void MakhzanBaseInfoAdapter::write(BinaryWriter &writer, const MakhzanBaseInfo &i)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 1, KestoValue::listOf(i.addresses));
    writeField(writer, 2, nullable(i.serverAddress));
}

#include "core/models/adapters/dictionary_steam_adapter.h"

DictionarySteam DictionarySteamAdapter::read(BinaryReader &reader)
{
    const Fields f = readFields(reader);
    return DictionarySteam(intField(f, 0), textField(f, 1));
}

void DictionarySteamAdapter::write(BinaryWriter &writer, const DictionarySteam &s)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(s.id));
    writeField(writer, 1, KestoValue(s.text));
}

#include "core/models/adapters/dictionary_steam_adapter.h"

namespace {
constexpr int kIdField = 0;
constexpr int kTextField = 1;
} // namespace

DictionarySteam DictionarySteamAdapter::read(BinaryReader &reader)
{
    const Fields f = readFields(reader);
    return DictionarySteam(intField(f, kIdField), textField(f, kTextField));
}

void DictionarySteamAdapter::write(BinaryWriter &writer, const DictionarySteam &s)
{
    writer.writeByte(kFieldCount);
    writeField(writer, kIdField, KestoValue(s.id));
    writeField(writer, kTextField, KestoValue(s.text));
}

QString DictionarySteamAdapter::readText(BinaryReader &reader)
{
    KestoValue id, text;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const int index = reader.readByte();
        KestoValue value = reader.read(); // a later value for an index replaces an earlier one
        if (index == kIdField)
            id = std::move(value);
        else if (index == kTextField)
            text = std::move(value);
    }
    (void)id.toInt(); // an id that is no number is refused, as reading the whole form refuses it
    return text.toString();
}

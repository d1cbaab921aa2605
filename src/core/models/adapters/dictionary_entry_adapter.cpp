#include "core/models/adapters/dictionary_entry_adapter.h"

#include "core/models/adapters/dictionary_steam_adapter.h"

namespace {

// The texts of a stored list of word forms (its type byte first), as reading the list and taking
// each form's text gives them, without building the forms.
QStringList readSteamTexts(BinaryReader &reader)
{
    const int type = reader.readByte();
    if (type == 0)
        return {};
    if (type != 10)
        throw KestoError(QStringLiteral("The word forms of a dictionary entry are not a list."), KestoError::Kind::Type);
    const quint32 count = reader.readUint32();
    QStringList texts;
    for (quint32 i = 0; i < count; ++i) {
        const int element = reader.readByte();
        if (element == 0)
            continue; // a null form is no form
        if (element != DictionarySteamAdapter::kTypeId + 32)
            throw KestoError(QStringLiteral("A word form of a dictionary entry is not a word form."), KestoError::Kind::Type);
        texts.append(DictionarySteamAdapter::readText(reader));
    }
    return texts;
}

} // namespace

DictionaryEntry DictionaryEntryAdapter::read(BinaryReader &reader)
{
    Fields f = readFields(reader);
    DictionaryEntry e(intField(f, 0), textField(f, 1), listField<DictionaryDefinition>(f, 2),
                      listField<DictionarySteam>(f, kSteamsField));
    return e;
}

void DictionaryEntryAdapter::write(BinaryWriter &writer, const DictionaryEntry &e)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(e.id));
    writeField(writer, 1, KestoValue(e.text));
    writeField(writer, 2, KestoValue::listOf(e.definitions));
    writeField(writer, kSteamsField, KestoValue::listOf(e.steams));
}

QStringList DictionaryEntryAdapter::readWordForms(BinaryReader &reader)
{
    const int type = reader.readByte();
    if (type == 0)
        return {};
    if (type != kTypeId + 32)
        throw KestoError(QStringLiteral("The value is not a dictionary entry."), KestoError::Kind::Type);
    QStringList forms;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        if (reader.readByte() == kSteamsField)
            forms = readSteamTexts(reader); // a later pair for the field replaces an earlier one
        else
            reader.skipValue();
    }
    return forms;
}

#include "core/models/adapters/dictionary_entry_adapter.h"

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
    KestoValue steams;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        if (reader.readByte() == kSteamsField)
            steams = reader.read(); // a later pair for the field replaces an earlier one
        else
            reader.skipValue();
    }
    QStringList forms;
    if (steams.isNull())
        return forms;
    const auto list = steams.toObjectList<DictionarySteam>();
    forms.reserve(list.size());
    for (const auto &s : list)
        if (s)
            forms.append(s->text);
    return forms;
}

#include "core/models/adapters/dictionary_entry_adapter.h"

DictionaryEntry DictionaryEntryAdapter::read(BinaryReader &reader)
{
    Fields f = readFields(reader);
    DictionaryEntry e(intField(f, 0), textField(f, 1), listField<DictionaryDefinition>(f, 2), listField<DictionarySteam>(f, 3));
    return e;
}

void DictionaryEntryAdapter::write(BinaryWriter &writer, const DictionaryEntry &e)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(e.id));
    writeField(writer, 1, KestoValue(e.text));
    writeField(writer, 2, KestoValue::listOf(e.definitions));
    writeField(writer, 3, KestoValue::listOf(e.steams));
}

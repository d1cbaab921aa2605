/*
 * Stores a definition as three indexed fields. The constructor takes the secondary text before the
 * text, so read() passes field 2 ahead of field 1.
 */
#include "core/models/adapters/dictionary_definition_adapter.h"

DictionaryDefinition DictionaryDefinitionAdapter::read(BinaryReader &reader)
{
    const Fields f = readFields(reader);
    return DictionaryDefinition(intField(f, 0), nullableTextField(f, 2), textField(f, 1));
}

void DictionaryDefinitionAdapter::write(BinaryWriter &writer, const DictionaryDefinition &d)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(d.id));
    writeField(writer, 1, KestoValue(d.text));
    writeField(writer, 2, nullable(d.secondaryText));
}

/*
 * Converts a SavedWordCategory to and from its binary record, with its words nested as a list in
 * field 2. The indexes used in read and write must stay paired.
 */
#include "core/models/adapters/saved_word_category_adapter.h"

SavedWordCategory SavedWordCategoryAdapter::read(BinaryReader &reader)
{
    Fields f = readFields(reader);
    return SavedWordCategory(intField(f, 0), textField(f, 1), listField<SavedWord>(f, 2), intField(f, 3));
}

void SavedWordCategoryAdapter::write(BinaryWriter &writer, const SavedWordCategory &c)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(c.id));
    writeField(writer, 1, KestoValue(c.name));
    writeField(writer, 2, KestoValue::listOf(c.words));
    writeField(writer, 3, KestoValue(c.viewOrder));
}

/*
 * Converts a SavedWord to and from its binary record. Writing puts out the field count, then each
 * value under an index from 0 to 5; reading collects the fields first and picks them by those same
 * indexes.
 */
#include "core/models/adapters/saved_word_adapter.h"

SavedWord SavedWordAdapter::read(BinaryReader &reader)
{
    const Fields f = readFields(reader);
    return SavedWord(intField(f, 0), intField(f, 1), intField(f, 2), textField(f, 3), intField(f, 4), dateTimeField(f, 5));
}

void SavedWordAdapter::write(BinaryWriter &writer, const SavedWord &w)
{
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(w.id));
    writeField(writer, 1, KestoValue(w.viewOrder));
    writeField(writer, 2, KestoValue(w.wrongCount));
    writeField(writer, 3, KestoValue(w.entryTitle));
    writeField(writer, 4, KestoValue(w.entryId));
    writeField(writer, 5, KestoValue(w.dateSaved));
}

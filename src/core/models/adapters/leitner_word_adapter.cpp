/*
 * Stores a word as fields 0 to 5, in the constructor's argument order.
 */
#include "core/models/adapters/leitner_word_adapter.h"

LeitnerWord LeitnerWordAdapter::read(BinaryReader &reader)
{
    const Fields f = readFields(reader);
    return LeitnerWord(intField(f, 0), intField(f, 1), intField(f, 2), textField(f, 3), dateTimeField(f, 4), intField(f, 5));
}

void LeitnerWordAdapter::write(BinaryWriter &writer, const LeitnerWord &w)
{
    // Must equal the number of writeField() calls below, because readFields() reads exactly this
    // many pairs.
    writer.writeByte(kFieldCount);
    writeField(writer, 0, KestoValue(w.id));
    writeField(writer, 1, KestoValue(w.step));
    writeField(writer, 2, KestoValue(w.wrongCount));
    writeField(writer, 3, KestoValue(w.entryTitle));
    writeField(writer, 4, KestoValue(w.dateEnterStep));
    writeField(writer, 5, KestoValue(w.entryId));
}

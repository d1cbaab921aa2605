/*
 * Writes a saved word as a JSON object and, from that same object, as map text.
 */
#include "core/models/saved_word.h"

#include "core/util/json/json_read.h"

JsonValue SavedWord::toJson() const
{
    // A default-constructed word has an invalid `dateSaved`, which is written as null.
    return JsonValue::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("viewOrder"), viewOrder},
        {QStringLiteral("wrongCount"), wrongCount},
        {QStringLiteral("entryTitle"), entryTitle},
        {QStringLiteral("entryId"), entryId},
        {QStringLiteral("dateSaved"), dateSaved.isValid() ? JsonValue(isoDateTimeText(dateSaved)) : JsonValue()},
    });
}

QString SavedWord::toString() const
{
    return toJson().toMapText();
}

/*
 * Encodes a Leitner word as a JSON object and uses the map text of that object as its text form.
 */
#include "core/models/leitner_word.h"

#include "core/util/json/json_read.h"

JsonValue LeitnerWord::toJson() const
{
    // A word without a valid dateEnterStep, such as a default-constructed one, gets a default
    // JsonValue there instead of a date text.
    return JsonValue::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("step"), step},
        {QStringLiteral("wrongCount"), wrongCount},
        {QStringLiteral("entryTitle"), entryTitle},
        {QStringLiteral("dateEnterStep"), dateEnterStep.isValid() ? JsonValue(isoDateTimeText(dateEnterStep)) : JsonValue()},
        {QStringLiteral("entryId"), entryId},
    });
}

QString LeitnerWord::toString() const
{
    return toJson().toMapText();
}

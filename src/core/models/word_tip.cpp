/*
 * Converts a tip to and from JSON under short keys, and gives its text form through the same JSON.
 */
#include "core/models/word_tip.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

WordTip WordTip::fromJson(const JsonValue &json)
{
    object(json);
    // Only "tt" is read as required. The arguments follow the constructor's order; "ti" and "te"
    // have the same type, so swapping them would still compile.
    return WordTip(optionalString(json, QStringLiteral("wt")), optionalInt(json, QStringLiteral("si")),
                   requireInt(json, QStringLiteral("tt")), optionalString(json, QStringLiteral("d")),
                   optionalInt(json, QStringLiteral("ti")), optionalInt(json, QStringLiteral("te")),
                   optionalRecord<DictionaryEntry>(json, QStringLiteral("e")));
}

JsonValue WordTip::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("wt"), wordText},
        {QStringLiteral("si"), wordIndex},
        {QStringLiteral("tt"), tipType},
        {QStringLiteral("d"), description},
        {QStringLiteral("ti"), ti},
        {QStringLiteral("te"), te},
        {QStringLiteral("e"), entry ? entry->toJson() : JsonValue()},
    });
}

QString WordTip::toString() const
{
    return toJson().toMapText();
}

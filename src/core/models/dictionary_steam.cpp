/*
 * Converts a word form to and from JSON. The entry id under "ei" is optional, and since toString
 * goes through toJson, the entry text does not appear in its output either.
 */
#include "core/models/dictionary_steam.h"

#include "core/util/json/json_read.h"

DictionarySteam DictionarySteam::fromJson(const JsonValue &json)
{
    JsonRead::object(json);
    return DictionarySteam(JsonRead::requireInt64(json, QStringLiteral("i")),
                           JsonRead::requireString(json, QStringLiteral("t")),
                           JsonRead::optionalInt64(json, QStringLiteral("ei")));
}

JsonValue DictionarySteam::toJson() const
{
    return JsonValue::object({{QStringLiteral("i"), id}, {QStringLiteral("t"), text}, {QStringLiteral("ei"), entryId}});
}

QString DictionarySteam::toString() const
{
    return toJson().toMapText();
}

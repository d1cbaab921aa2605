/*
 * Converts a preposition usage between JSON and its fields. Its nested examples go through the
 * shared record list helpers, using the conversions of DictionaryExample.
 */
#include "core/models/dictionary_preposition.h"

#include "core/util/json/json_list.h"

DictionaryPreposition DictionaryPreposition::fromJson(const JsonValue &json)
{
    JsonRead::object(json);
    // The id, both texts and the position are required; only the example list under "e" may be
    // missing. Arguments follow the constructor order.
    return DictionaryPreposition(JsonRead::requireInt64(json, QStringLiteral("i")),
                                 JsonRead::requireString(json, QStringLiteral("t")),
                                 JsonRead::requireString(json, QStringLiteral("tt")),
                                 JsonRead::requireInt(json, QStringLiteral("p")),
                                 JsonRead::optionalRecordList<DictionaryExample>(json, QStringLiteral("e")));
}

JsonValue DictionaryPreposition::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("i"), id},
        {QStringLiteral("t"), text},
        {QStringLiteral("tt"), translatedText},
        {QStringLiteral("p"), position},
        {QStringLiteral("e"), recordArray(examples)},
    });
}

QString DictionaryPreposition::toString() const
{
    return toJson().toMapText();
}

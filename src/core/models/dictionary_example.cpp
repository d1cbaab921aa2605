/*
 * Converts an example sentence to and from JSON under the keys "i", "t" and "tt". Reading requires
 * all three, so an example without a translation is not accepted as a complete record.
 */
#include "core/models/dictionary_example.h"

#include "core/util/json/json_read.h"

DictionaryExample DictionaryExample::fromJson(const JsonValue &json)
{
    JsonRead::object(json);
    return DictionaryExample(JsonRead::requireInt64(json, QStringLiteral("i")),
                             JsonRead::requireString(json, QStringLiteral("t")),
                             JsonRead::requireString(json, QStringLiteral("tt")));
}

JsonValue DictionaryExample::toJson() const
{
    return JsonValue::object({{QStringLiteral("i"), id}, {QStringLiteral("t"), text}, {QStringLiteral("tt"), translatedText}});
}

QString DictionaryExample::toString() const
{
    return toJson().toMapText();
}

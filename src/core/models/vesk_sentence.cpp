/*
 * Converts a timed sentence to and from JSON with one- or two-letter keys, with its word tips as a
 * nested list.
 */
#include "core/models/vesk_sentence.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

VeskSentence VeskSentence::fromJson(const JsonValue &json)
{
    object(json);
    // The first three arguments are all int, so a wrong order would still compile: p 3, i 1200, o
    // 2500 means position 3, from 1200 to 2500 ms.
    return VeskSentence(requireInt(json, QStringLiteral("p")), requireInt(json, QStringLiteral("i")),
                        requireInt(json, QStringLiteral("o")), requireString(json, QStringLiteral("t")),
                        requireString(json, QStringLiteral("l")),
                        optionalRecordList<WordTip>(json, QStringLiteral("wt")));
}

JsonValue VeskSentence::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("p"), position},
        {QStringLiteral("i"), startMs},
        {QStringLiteral("o"), endMs},
        {QStringLiteral("t"), text},
        {QStringLiteral("l"), nativeText},
        {QStringLiteral("wt"), recordArray(wordTips)},
    });
}

QString VeskSentence::toString() const
{
    return toJson().toMapText();
}

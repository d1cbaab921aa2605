/*
 * Converts a subtitle and its nested sentences to and from JSON. Each field is read as optional,
 * with defaults that repeat the member initialisers in the header, so a default must change in
 * both places.
 */
#include "core/models/vesk_subtitle.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

VeskSubtitle VeskSubtitle::fromJson(const JsonValue &json)
{
    object(json);
    VeskSubtitle s;
    // Absence is not kept for fields with a fallback: an object without "i" gets id 0, and toJson
    // then writes 0.
    s.id = optionalInt64(json, QStringLiteral("i")).value_or(0);
    s.d = optionalString(json, QStringLiteral("d")).value_or(QString());
    s.c = optionalString(json, QStringLiteral("c")).value_or(QString());
    s.language = optionalEnum<LanguageType>(json, QStringLiteral("l")).value_or(LanguageType::En);
    s.season = optionalInt(json, QStringLiteral("a")).value_or(0);
    s.episode = optionalInt(json, QStringLiteral("e")).value_or(0);
    // Falls back to 1, not 0 like the other numbers.
    s.vo = optionalInt(json, QStringLiteral("vo")).value_or(1);
    s.tc = optionalInt(json, QStringLiteral("tc")).value_or(0);
    s.hv = optionalBool(json, QStringLiteral("hv")).value_or(false);
    // No fallback here, so an absent `mu` stays absent.
    s.mu = optionalString(json, QStringLiteral("mu"));
    s.ip = optionalBool(json, QStringLiteral("ip")).value_or(false);
    s.sentences = optionalRecordList<VeskSentence>(json, QStringLiteral("s"));
    return s;
}

JsonValue VeskSubtitle::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("i"), id},
        {QStringLiteral("d"), d},
        {QStringLiteral("c"), c},
        {QStringLiteral("l"), enumCode(language)},
        {QStringLiteral("a"), season},
        {QStringLiteral("e"), episode},
        {QStringLiteral("vo"), vo},
        {QStringLiteral("tc"), tc},
        {QStringLiteral("hv"), hv},
        {QStringLiteral("mu"), mu},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("s"), recordArray(sentences)},
    });
}

QString VeskSubtitle::toString() const
{
    return toJson().toMapText();
}

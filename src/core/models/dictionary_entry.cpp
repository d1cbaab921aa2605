/*
 * Converts a dictionary entry between JSON and its fields, with definitions and word forms as
 * nested record lists. The id and the headword are required, while pronunciations, short
 * definition and both lists may be missing.
 */
#include "core/models/dictionary_entry.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

DictionaryEntry DictionaryEntry::fromJson(const JsonValue &json)
{
    object(json);
    // Only id and text go through the constructor; its two list parameters start empty and are
    // filled below from "d" and "st".
    DictionaryEntry e(requireInt64(json, QStringLiteral("i")), requireString(json, QStringLiteral("t")));
    e.pronunciationUs = optionalString(json, QStringLiteral("ps"));
    e.pronunciationUk = optionalString(json, QStringLiteral("pk"));
    e.shortDefinition = optionalString(json, QStringLiteral("s"));
    e.definitions = optionalRecordList<DictionaryDefinition>(json, QStringLiteral("d"));
    e.steams = optionalRecordList<DictionarySteam>(json, QStringLiteral("st"));
    return e;
}

JsonValue DictionaryEntry::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("i"), id},
        {QStringLiteral("t"), text},
        {QStringLiteral("ps"), pronunciationUs},
        {QStringLiteral("pk"), pronunciationUk},
        {QStringLiteral("s"), shortDefinition},
        {QStringLiteral("d"), recordArray(definitions)},
        {QStringLiteral("st"), recordArray(steams)},
    });
}

QString DictionaryEntry::toString() const
{
    return toJson().toMapText();
}

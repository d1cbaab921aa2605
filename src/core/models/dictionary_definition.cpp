/*
 * Converts a definition between its JSON form with short keys and its fields, including the nested
 * examples and prepositions. Only the id and the text are required on reading; the rest may be
 * missing. The text form is derived from the JSON form, so a field added to toJson also shows up
 * there.
 */
#include "core/models/dictionary_definition.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

// Short keys have a meaning only within their own record: "ps" is the part of speech here but the
// US pronunciation in a dictionary entry, and "d" is the description here but the definition list
// there.
DictionaryDefinition DictionaryDefinition::fromJson(const JsonValue &json)
{
    object(json);
    // The constructor takes the secondary text before the main text, so "ot" comes ahead of "t".
    DictionaryDefinition d(requireInt64(json, QStringLiteral("i")), optionalString(json, QStringLiteral("ot")),
                           requireString(json, QStringLiteral("t")));
    d.partOfSpeech = optionalEnum<PartOfSpeech>(json, QStringLiteral("ps"));
    d.superlativeForm = optionalString(json, QStringLiteral("sf"));
    d.comparativeForm = optionalString(json, QStringLiteral("cf"));
    d.isCountable = optionalBool(json, QStringLiteral("ic"));
    d.pastForm = optionalString(json, QStringLiteral("pf"));
    d.pastParticipleForm = optionalString(json, QStringLiteral("pp"));
    d.isProperName = optionalBool(json, QStringLiteral("in"));
    d.position = optionalInt(json, QStringLiteral("p"));
    d.descriptionTitle = optionalString(json, QStringLiteral("dt"));
    d.description = optionalString(json, QStringLiteral("d"));
    d.synonyms = optionalString(json, QStringLiteral("s"));
    d.antonyms = optionalString(json, QStringLiteral("a"));
    d.fullForm = optionalString(json, QStringLiteral("ff"));
    d.examples = optionalRecordList<DictionaryExample>(json, QStringLiteral("e"));
    d.prepositions = optionalRecordList<DictionaryPreposition>(json, QStringLiteral("pr"));
    return d;
}

JsonValue DictionaryDefinition::toJson() const
{
    // The enum is written as its integer code, matching what fromJson reads from "ps". An unset
    // part of speech leaves posCode empty rather than turning into code 0.
    std::optional<int> posCode;
    if (partOfSpeech)
        posCode = enumCode(*partOfSpeech);
    return JsonValue::object({
        {QStringLiteral("i"), id},
        {QStringLiteral("t"), text},
        {QStringLiteral("ot"), secondaryText},
        {QStringLiteral("ps"), posCode},
        {QStringLiteral("sf"), superlativeForm},
        {QStringLiteral("cf"), comparativeForm},
        {QStringLiteral("ic"), isCountable},
        {QStringLiteral("pf"), pastForm},
        {QStringLiteral("pp"), pastParticipleForm},
        {QStringLiteral("in"), isProperName},
        {QStringLiteral("p"), position},
        {QStringLiteral("dt"), descriptionTitle},
        {QStringLiteral("d"), description},
        {QStringLiteral("s"), synonyms},
        {QStringLiteral("a"), antonyms},
        {QStringLiteral("ff"), fullForm},
        {QStringLiteral("e"), recordArray(examples)},
        {QStringLiteral("pr"), recordArray(prepositions)},
    });
}

QString DictionaryDefinition::toString() const
{
    return toJson().toMapText();
}

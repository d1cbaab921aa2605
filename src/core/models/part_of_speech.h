#pragma once

#include "core/models/enum_meta.h"

// Part of speech of a dictionary definition; the code is the position. (The spelling
// `ABBRREVIATION` is the one the dictionary data uses.)
enum class PartOfSpeech {
    Unknown = 0,
    NOUN = 1,
    PRONOUN = 2,
    ADJECTIVE = 3,
    VERB = 4,
    ADVERB = 5,
    PREPOSITION = 6,
    CONJUNCTION = 7,
    INTERJECTION = 8,
    ARTICLE = 9,
    ABBRREVIATION = 10,
    SYMBOL = 11,
    AFFIX = 12,
    PREFIX = 13,
    NOUN_SUFFIX = 14,
    IDIOM = 15,
    PHRASAL_VERB = 16,
    ADVERB_OR_ADJECTIVE = 17,
    COMBINING_FORM = 18,
    BIOGRAPHICAL_NAME = 19,
    GEOGRAPHICAL_NAME = 20,
    NOUN_PHRASE = 21,
    LATIN_PHRASE = 22,
    ADJECTIVE_SUFFIX = 23,
    TRADEMARK = 24,
    PLURAL_NOUN = 25,
    FRENCH_PHRASE = 26,
    ADVERB_SUFFIX = 27,
    AUXILIARY_VERB = 28,
    ABBREVIATION_NOUN = 29,
    ITALIAN_PHRASE = 30,
    GERMAN_PHRASE = 31,
    ARABIC_PHRASE = 32,
    HEBREW_PHRASE = 33,
    VERB_SUFFIX = 34,
    PHRASE = 35,
    NUMERAL = 36,
    SENTENCE = 37,
};

template<>
struct EnumMeta<PartOfSpeech>
{
    static const char *typeName() { return "PartOfSpeech"; }
    static const QList<EnumEntry> &entries();
};

/*
 * Keeps the names of the languages in one table and answers three questions from it: the enum
 * entries, the English name and the Persian name. A LanguageType value is turned into its integer
 * code, and that code is the position of its row. The table is shared by all three functions and
 * does not change once built.
 */
#include "core/models/language_type.h"

#include "core/models/enum_names.h"

namespace {

// A function-local static is built on first use, so the table is ready even when a static object
// of another source file asks for a name during start-up.
const EnumNames &names()
{
    // Each row must stand at the position of its code and match the enumerator in LanguageType:
    // `fa` is 13 and so the fourteenth row. A new language goes at the end with the next code, 58,
    // both here and in the enumeration; inserting a row in the middle would change what the later
    // codes mean.
    static const EnumNames table{
        {0, "Unknown", "Unknown", "نامشخص"},
        {1, "En", "English", "انگلیسی"},
        {2, "ja", "Japanese", "ژاپنی"},
        {3, "fr", "French", "فرانسوی"},
        {4, "ko", "Korean", "کره‌ای"},
        {5, "it", "Italian", "ایتالیایی"},
        {6, "es", "Spanish", "اسپانیایی"},
        {7, "hi", "Hindi", "هندی"},
        {8, "de", "German", "آلمانی"},
        {9, "cmn", "Mandarin", "ماندارین"},
        {10, "zxx", "No language", "بدون گفتار"},
        {11, "ru", "Russian", "روسی"},
        {12, "yue", "Cantonese", "کانتونی"},
        {13, "fa", "Persian", "فارسی"},
        {14, "sv", "Swedish", "سوئدی"},
        {15, "pt", "Portuguese", "پرتغالی"},
        {16, "tr", "Turkish", "ترکی"},
        {17, "pl", "Polish", "لهستانی"},
        {18, "zh", "Chinese", "چینی"},
        {19, "da", "Danish", "دانمارکی"},
        {20, "nl", "Dutch", "هلندی"},
        {21, "th", "Thai", "تایلندی"},
        {22, "no", "Norwegian", "نروژی"},
        {23, "ar", "Arabic", "عربی"},
        {24, "ta", "Tamil", "تامیلی"},
        {25, "cs", "Czech", "چکی"},
        {26, "hu", "Hungarian", "مجاری"},
        {27, "te", "Telugu", "تلوگو"},
        {28, "he", "Hebrew", "عبری"},
        {29, "ro", "Romanian", "رومانیایی"},
        {30, "fi", "Finnish", "فنلاندی"},
        {31, "el", "Greek", "یونانی"},
        {32, "vi", "Vietnamese", "ویتنامی"},
        {33, "ml", "Malayalam", "مالایالم"},
        {34, "sr", "Serbian", "صربی"},
        {35, "id", "Indonesian", "اندونزیایی"},
        {36, "bn", "Bengali", "بنگالی"},
        {37, "fil", "Filipino", "فیلیپینی"},
        {38, "ur", "Urdu", "اردو"},
        {39, "ka", "Georgian", "گرجی"},
        {40, "qbo", "Other", "سایر"},
        {41, "Is", "Icelandic", "ایسلندی"},
        {42, "bg", "Bulgarian", "بلغاری"},
        {43, "et", "Estonian", "استونیایی"},
        {44, "uk", "Ukrainian", "اوکراینی"},
        {45, "ca", "Catalan", "کاتالان"},
        {46, "tl", "Tagalog", "تاگالوگ"},
        {47, "ms", "Malay", "مالایی"},
        {48, "qbn", "Flemish", "فلامان"},
        {49, "pa", "Punjabi", "پنجابی"},
        {50, "la", "Latin", "لاتین"},
        {51, "ku", "Kurdish", "کردی"},
        {52, "hr", "Croatian", "کرواتی"},
        {53, "gsw", "Swiss German", "آلمانی سوئیسی"},
        {54, "nan", "Min Nan", "مین نان"},
        {55, "sk", "Slovak", "اسلواکی"},
        {56, "bs", "Bosnian", "بوسنیایی"},
        {57, "af", "Afrikaans", "آفریکانس"},
    };
    return table;
}

} // namespace

const QList<EnumEntry> &EnumMeta<LanguageType>::entries()
{
    // The reference points into the static table, so it stays valid after the call.
    return names().entries();
}

QString languageTypeName(LanguageType value)
{
    // A value beyond the table, such as one cast from 58, gives an empty string and raises no
    // error.
    return names().englishName(enumCode(value));
}

QString languageTypeLocalName(LanguageType value)
{
    return names().localName(enumCode(value));
}

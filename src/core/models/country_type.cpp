/*
 * Maps country codes to names from a single table of numeric code, short code, English name and
 * Persian name. The table is built on first use and shared by the three public functions: one
 * hands out the entry list, the other two turn an enum value into its numeric code and look up a
 * name. The codes run from 0 to 87 without gaps, and 0 stands for an unspecified country.
 */
#include "core/models/country_type.h"

#include "core/models/enum_names.h"

namespace {

// Keeps the table inside a function so that it is built when first asked for, which avoids
// depending on the order in which static objects of different files are initialised.
const EnumNames &names()
{
    // Row position equals numeric code, so a new country goes at the end with 88. Short codes are
    // not always two letters: 17 is XWG, 29 is SUHH and 83 is DDDE. Row 0 repeats its English name
    // as the short code.
    static const EnumNames table{
        {0, "Unspecified", "Unspecified", "نامشخص"},
        {1, "US", "United States", "آمریکا"},
        {2, "GB", "United Kingdom", "بریتانیا"},
        {3, "FR", "France", "فرانسه"},
        {4, "CA", "Canada", "کانادا"},
        {5, "JP", "Japan", "ژاپن"},
        {6, "IT", "Italy", "ایتالیا"},
        {7, "DE", "Germany", "آلمان"},
        {8, "IN", "India", "هند"},
        {9, "KR", "South Korea", "کره جنوبی"},
        {10, "ES", "Spain", "اسپانیا"},
        {11, "AU", "Australia", "استرالیا"},
        {12, "CN", "China", "چین"},
        {13, "BE", "Belgium", "بلژیک"},
        {14, "HK", "Hong Kong", "هنگ کنگ"},
        {15, "MX", "Mexico", "مکزیک"},
        {16, "SE", "Sweden", "سوئد"},
        {17, "XWG", "West Germany", "آلمان غربی"},
        {18, "IE", "Ireland", "ایرلند"},
        {19, "DK", "Denmark", "دانمارک"},
        {20, "NL", "Netherlands", "هلند"},
        {21, "RU", "Russia", "روسیه"},
        {22, "CH", "Switzerland", "سوئیس"},
        {23, "PL", "Poland", "لهستان"},
        {24, "IR", "Iran", "ایران"},
        {25, "BR", "Brazil", "برزیل"},
        {26, "NO", "Norway", "نروژ"},
        {27, "TR", "Turkey", "ترکیه"},
        {28, "AT", "Austria", "اتریش"},
        {29, "SUHH", "Soviet Union", "اتحاد جماهیر شوروی"},
        {30, "AR", "Argentina", "آرژانتین"},
        {31, "ZA", "South Africa", "آفریقای جنوبی"},
        {32, "HU", "Hungary", "مجارستان"},
        {33, "TH", "Thailand", "تایلند"},
        {34, "NZ", "New Zealand", "نیوزیلند"},
        {35, "RO", "Romania", "رومانی"},
        {36, "TW", "Taiwan", "تایوان"},
        {37, "IL", "Israel", "اسرائیل"},
        {38, "FI", "Finland", "فنلاند"},
        {39, "CZ", "Czech Republic", "جمهوری چک"},
        {40, "GR", "Greece", "یونان"},
        {41, "LU", "Luxembourg", "لوکزامبورگ"},
        {42, "PT", "Portugal", "پرتغال"},
        {43, "BG", "Bulgaria", "بلغارستان"},
        {44, "CSHH", "Czechoslovakia", "چکسلواکی"},
        {45, "CL", "Chile", "شیلی"},
        {46, "PH", "Philippines", "فیلیپین"},
        {47, "AE", "United Arab Emirates", "امارات متحده عربی"},
        {48, "IS", "Iceland", "ایسلند"},
        {49, "CO", "Colombia", "کلمبیا"},
        {50, "XYU", "Yugoslavia", "یوگسلاوی"},
        {51, "UA", "Ukraine", "اوکراین"},
        {52, "ID", "Indonesia", "اندونزی"},
        {53, "RS", "Serbia", "صربستان"},
        {54, "SG", "Singapore", "سنگاپور"},
        {55, "MA", "Morocco", "مراکش"},
        {56, "EG", "Egypt", "مصر"},
        {57, "MY", "Malaysia", "مالزی"},
        {58, "VN", "Vietnam", "ویتنام"},
        {59, "QA", "Qatar", "قطر"},
        {60, "PK", "Pakistan", "پاکستان"},
        {61, "EE", "Estonia", "استونی"},
        {62, "HR", "Croatia", "کرواسی"},
        {63, "SK", "Slovakia", "اسلواکی"},
        {64, "LB", "Lebanon", "لبنان"},
        {65, "LT", "Lithuania", "لیتوانی"},
        {66, "NG", "Nigeria", "نیجریه"},
        {67, "BA", "Bosnia and Herzegovina", "بوسنی و هرزگوین"},
        {68, "PE", "Peru", "پرو"},
        {69, "CU", "Cuba", "کوبا"},
        {70, "MT", "Malta", "مالت"},
        {71, "SI", "Slovenia", "اسلوونی"},
        {72, "GE", "Georgia", "گرجستان"},
        {73, "JO", "Jordan", "اردن"},
        {74, "UY", "Uruguay", "اروگوئه"},
        {75, "PR", "Puerto Rico", "پورتوریکو"},
        {76, "KH", "Cambodia", "کامبوج"},
        {77, "TN", "Tunisia", "تونس"},
        {78, "MK", "North Macedonia", "مقدونیه شمالی"},
        {79, "KZ", "Kazakhstan", "قزاقستان"},
        {80, "DZ", "Algeria", "الجزایر"},
        {81, "LV", "Latvia", "لتونی"},
        {82, "KE", "Kenya", "کنیا"},
        {83, "DDDE", "East Germany", "آلمان شرقی"},
        {84, "VE", "Venezuela", "ونزوئلا"},
        {85, "MC", "Monaco", "موناکو"},
        {86, "SN", "Senegal", "سنگال"},
        {87, "PS", "Palestine", "فلسطین"},
    };
    // The reference stays valid until the program ends, since the table is static.
    return table;
}

} // namespace

// Returns a reference into the shared table, so callers get the list without a copy and must not
// expect a fresh one.
const QList<EnumEntry> &EnumMeta<CountryType>::entries()
{
    return names().entries();
}

// Gives the third column of the row: code 7 yields "Germany", not "DE".
QString countryTypeName(CountryType value)
{
    return names().englishName(enumCode(value));
}

// Gives the Persian column of the same row, so code 7 yields "آلمان".
QString countryTypeLocalName(CountryType value)
{
    return names().localName(enumCode(value));
}

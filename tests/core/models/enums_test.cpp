/*
 * Pins the numeric codes, text forms and labels of the enumerations, and the errors raised when a
 * code cannot be decoded. The codes are what the JSON records carry, so a constant inserted or
 * moved in a declaration would change the meaning of existing data; the counts and sample codes
 * here catch that. The last test goes through the JSON field readers and not the enumeration
 * functions directly, to check messages and error kinds.
 */
#include "core/models/country_type.h"
#include "core/models/crew_type.h"
#include "core/models/download_source.h"
#include "core/models/episode_content_type.h"
#include "core/models/language_type.h"
#include "core/models/mpaa.h"
#include "core/models/part_of_speech.h"
#include "core/util/json/json_read.h"
#include "json_test_support.h"

TEST(Enumerations, CodesFollowDeclarationOrderExceptContentType)
{
    EXPECT_EQ(enumValues<LanguageType>().size(), 58);
    EXPECT_EQ(enumValues<CountryType>().size(), 88);
    EXPECT_EQ(enumValues<PartOfSpeech>().size(), 38);
    EXPECT_EQ(enumValues<MPAA>().size(), 14);
    EXPECT_EQ(enumValues<CrewType>().size(), 5);
    // Walks the values in declaration order and expects codes 0 to 57 without a gap, so a swap in
    // the middle is noticed as well as one at the ends.
    int position = 0;
    for (LanguageType v : enumValues<LanguageType>())
        EXPECT_EQ(enumCode(v), position++);
    EXPECT_EQ(enumCode(LanguageType::fa), 13);
    EXPECT_EQ(enumCode(LanguageType::af), 57);
    EXPECT_EQ(enumCode(CountryType::PS), 87);
    EXPECT_EQ(enumCode(CountryType::IR), 24);
    EXPECT_EQ(enumCode(PartOfSpeech::SENTENCE), 37);
    EXPECT_EQ(enumCode(CrewType::Actor), 4);
    // Content types have no code 4, so Series is 5 although it is the fifth value, at position 4.
    // Code and position must not be used for one another here.
    EXPECT_EQ(enumSupportedCodes<EpisodeContentType>(), "0, 1, 2, 3, 5, 6");
    EXPECT_EQ(enumFromCode<EpisodeContentType>(5), EpisodeContentType::Series);
    EXPECT_EQ(enumFromCode<EpisodeContentType>(6), EpisodeContentType::Demo);
    EXPECT_THROW(enumFromCode<EpisodeContentType>(4), JsonArgumentError);
    // The last language code is 57, so 58 is the first value past the end.
    EXPECT_THROW(enumFromCode<LanguageType>(58), JsonArgumentError);
    EXPECT_THROW(enumFromCode<CountryType>(-1), JsonArgumentError);
}

TEST(Enumerations, TextFormsAndLabels)
{
    EXPECT_EQ(enumToString(LanguageType::Is), "LanguageType.Is");
    EXPECT_EQ(enumToString(LanguageType::En), "LanguageType.En");
    EXPECT_EQ(enumToString(MPAA::PG_13), "MPAA.PG_13");
    // The text form repeats the constant's exact spelling, so renaming the constant changes this
    // text too.
    EXPECT_EQ(enumToString(PartOfSpeech::ABBRREVIATION), "PartOfSpeech.ABBRREVIATION");
    EXPECT_EQ(enumToString(CountryType::SUHH), "CountryType.SUHH");
    EXPECT_EQ(enumToString(DownloadSource::CafeBazaar), "DownloadSource.CafeBazaar");
    // Labels differ from the text forms: an underscore appears as a hyphen, and the unspecified
    // rating has an empty label.
    EXPECT_EQ(mpaaLabel(MPAA::Unspecified), "");
    EXPECT_EQ(mpaaLabel(MPAA::TV_14), "TV-14");
    EXPECT_EQ(mpaaLabel(MPAA::NC_17), "NC-17");
    EXPECT_EQ(mpaaLabel(MPAA::G), "G");
    EXPECT_EQ(episodeContentTypeLabel(EpisodeContentType::Series), "series");
    EXPECT_EQ(episodeContentTypeLabel(EpisodeContentType::Unknown), "unknown");
    // Looping over all values means a newly added constant without a colour or name fails here.
    for (auto v : enumValues<EpisodeContentType>())
        EXPECT_TRUE(episodeContentTypeColor(v).startsWith('#'));
    for (auto v : enumValues<LanguageType>())
        EXPECT_FALSE(languageTypeName(v).isEmpty() || languageTypeLocalName(v).isEmpty());
    for (auto v : enumValues<CountryType>())
        EXPECT_FALSE(countryTypeName(v).isEmpty() || countryTypeLocalName(v).isEmpty());
    EXPECT_EQ(languageTypeName(LanguageType::fa), "Persian");
}

TEST(Enumerations, DecodingErrorsListTheSupportedCodes)
{
    // The flag is shared by the calls below and is written just when an error is raised, so its
    // value has meaning only after a call that fails.
    bool argument = false;
    auto required = [](const JsonValue &o) { JsonRead::requireEnum<EpisodeContentType>(o, "e"); };
    auto optional = [](const JsonValue &o) { JsonRead::optionalEnum<PartOfSpeech>(o, "ps"); };

    QString msg = decodeError(required, R"({"e": 4})", &argument);
    EXPECT_TRUE(argument);
    EXPECT_TRUE(msg.contains("`4` is not one of the supported values: 0, 1, 2, 3, 5, 6")) << msg.toStdString();
    EXPECT_TRUE(msg.contains("\"e\"")) << msg.toStdString();

    // A missing required code counts as an argument error, the same kind as an unknown code.
    msg = decodeError(required, R"({})", &argument);
    EXPECT_TRUE(argument);
    EXPECT_TRUE(msg.contains("A value must be provided. Supported values: 0, 1, 2, 3, 5, 6")) << msg.toStdString();

    // A code of another JSON type is a type error, not an argument error.
    msg = decodeError(required, R"({"e": "1"})", &argument);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_FALSE(argument);
    // The number 1.0 is refused although its value is whole, because codes must be JSON integers.
    EXPECT_FALSE(decodeError(required, R"({"e": 1.0})").isEmpty());

    // An optional code may be null or absent without an error, but a number outside the range is
    // still refused, as 38 is below.
    EXPECT_TRUE(decodeError(optional, R"({"ps": null})").isEmpty());
    EXPECT_TRUE(decodeError(optional, R"({})").isEmpty());
    msg = decodeError(optional, R"({"ps": 38})", &argument);
    EXPECT_TRUE(argument);
    EXPECT_TRUE(msg.contains("`38` is not one of the supported values: 0, 1, 2,")) << msg.toStdString();
}

/*
 * Decodes short JSON texts into catalogue records and compares both the fields and the re-encoded
 * text with expected values. The post tests start from one minimal item held as text; two helpers
 * parse it afresh and replace, add or drop a single top-level key, so a case differs from an
 * accepted item in one place. Failures go through decodeError, which gives the message and tells
 * an argument error (a missing or unknown enumeration code) from other decoding errors. The tests
 * share no mutable state and can run in any order.
 */
#include "core/models/download_link.h"
#include "core/models/get_recent_post_response_model.h"
#include "json_test_support.h"

namespace {

// The smallest item the decoder accepts.
const char *kMinimalPost =
    R"({"i":7,"t":{"e":"Up"},"p":{},"f":{"y":2009,"a":2,"t":96},"r":[],"e":1,)"
    R"("m":{"p":{},"c":{}},"o":{"a":{"s":8},"i":{"s":8.3}},"c":[1],"l":{"p":1,"o":[]},"g":[]})";

// Parses the base text on each call, so a change stays in the returned copy. A key the base
// already has, such as "e", gets the new value, while "s", which the base lacks, is added.
JsonValue minimalWith(const char *key, const JsonValue &value)
{
    JsonValue v = J(kMinimalPost);
    v.insert(key, value);
    return v;
}

// Builds a new object from the other members in their old order. The test k != key compares a
// QString with a C string by content, not by pointer.
JsonValue minimalWithout(const char *key)
{
    const JsonValue whole = J(kMinimalPost);
    JsonValue v = JsonValue::object();
    for (const auto &[k, value] : whole.toObject())
        if (k != key)
            v.insert(k, value);
    return v;
}

} // namespace

TEST(MediaPost, MinimalItemDecodesAndEncodesInKeyOrder)
{
    const MediaPost m = MediaPost::fromJson(J(kMinimalPost));
    EXPECT_EQ(m.id, 7);
    EXPECT_EQ(m.contentType, EpisodeContentType::Movie);
    EXPECT_EQ(m.info.mpaa, MPAA::PG);
    EXPECT_EQ(m.plot.localPlot, "");
    EXPECT_TRUE(m.subtitles.isEmpty());
    EXPECT_EQ(m.countries, QList<CountryType>{CountryType::US});
    // Optional values that were absent are written as null, the missing local plot as an empty
    // text and the missing subtitles as an empty list at the end. The score given as 8 comes back
    // as 8.0 because ratings are held as floating point.
    EXPECT_EQ(text(m.toJson()),
              R"({"i":7,"t":{"l":null,"e":"Up"},"p":{"l":"","e":null},"f":{"s":null,"y":2009,"e":null,"b":null,"a":2,"t":96},)"
              R"("r":[],"e":1,"m":{"p":{"m":null,"b":null},"c":{"m":null,"b":null}},)"
              R"("o":{"a":{"l":null,"s":8.0,"v":null,"t":null},"i":{"l":null,"s":8.3,"v":null,"t":null}},)"
              R"("c":[1],"l":{"p":1,"o":[]},"g":[],"s":[]})");
    // Re-encoded text decodes to the same encoding.
    EXPECT_EQ(text(MediaPost::fromJson(m.toJson()).toJson()), text(m.toJson()));
    // A null subtitle list reads as empty, unlike a null "r", which the error cases below expect
    // to be refused.
    EXPECT_EQ(MediaPost::fromJson(minimalWith("s", JsonValue())).subtitles.size(), 0);
}

TEST(MediaPost, FullItem)
{
    // The second person leaves out the name, "d", both image parts and the outer "a", so the
    // encoding at the end must show null for all five.
    const JsonValue people = J(R"([{"p":{"i":1,"n":"Pete","d":"x","m":{"m":"/p.jpg","b":"b"}},"t":1,"o":0,"a":"dir"},)"
                               R"({"p":{"i":2,"m":{}},"t":4,"o":1}])");
    JsonValue v = minimalWith("r", people);
    v.insert("g", J(R"([{"i":3,"n":"Animation","s":"animation"}])"));
    v.insert("s", J(R"([{"i":11,"a":1,"e":2}])"));
    v.insert("c", J(R"([1, 87, 0])"));
    // Languages arrive as codes: 13 gives fa, 1 gives En and 41 gives Is, in the order of the
    // list.
    v.insert("l", J(R"({"p":13,"o":[1,41]})"));
    const MediaPost m = MediaPost::fromJson(v);
    ASSERT_EQ(m.people.size(), 2);
    EXPECT_EQ(m.people[0].crewType, CrewType::Director);
    EXPECT_EQ(m.people[0].person.image.m, QString("/p.jpg"));
    EXPECT_EQ(m.people[1].crewType, CrewType::Actor);
    EXPECT_EQ(m.languages.mainLanguage, LanguageType::fa);
    EXPECT_EQ(m.languages.otherLanguages, (QList<LanguageType>{LanguageType::En, LanguageType::Is}));
    EXPECT_EQ(m.countries, (QList<CountryType>{CountryType::US, CountryType::PS, CountryType::Unspecified}));
    ASSERT_EQ(m.subtitles.size(), 1);
    EXPECT_EQ(m.subtitles[0].episode, 2);
    EXPECT_EQ(m.genres[0].name, "Animation");
    EXPECT_EQ(text(m.toJson()["r"]),
              R"([{"p":{"i":1,"n":"Pete","d":"x","m":{"m":"/p.jpg","b":"b"}},"t":1,"o":0,"a":"dir"},)"
              R"({"p":{"i":2,"n":null,"d":null,"m":{"m":null,"b":null}},"t":4,"o":1,"a":null}])");
}

TEST(MediaPost, DecodingErrors)
{
    // The field mentions is a fragment the message must contain, so the rest of the wording may
    // change freely; argument says which of the two error kinds is expected.
    struct Case { const char *name; JsonValue json; const char *mentions; bool argument; };
    // Messages name the place from the outside in: a text as the inner score must report "o": "i":
    // "s", and a bad first country reports "c"[0].
    const Case cases[] = {
        {"content type 4", minimalWith("e", 4), "`4` is not one of the supported values: 0, 1, 2, 3, 5, 6", true},
        {"content type missing", minimalWithout("e"), "A value must be provided. Supported values: 0, 1, 2, 3, 5, 6", true},
        {"people null", minimalWith("r", JsonValue()), "\"r\"", false},
        {"id missing", minimalWithout("i"), "\"i\"", false},
        {"id as fraction", minimalWith("i", 7.0), "\"i\"", false},
        {"id as text", minimalWith("i", "7"), "\"i\"", false},
        {"title missing", minimalWithout("t"), "\"t\"", false},
        {"english title missing", minimalWith("t", J(R"({"l":"x"})")), "\"t\": \"e\"", false},
        {"year missing", minimalWith("f", J(R"({"a":0,"t":1})")), "\"f\": \"y\"", false},
        {"rating code 14", minimalWith("f", J(R"({"y":1,"a":14,"t":1})")), "`14` is not one of the supported values", true},
        {"image without poster", minimalWith("m", J(R"({"c":{}})")), "\"m\": \"p\"", false},
        {"imdb score as text", minimalWith("o", J(R"({"a":{"s":1},"i":{"s":"8"}})")), "\"o\": \"i\": \"s\"", false},
        {"country code 88", minimalWith("c", J("[88]")), "`88` is not one of the supported values", true},
        {"country as text", minimalWith("c", J(R"(["US"])")), "\"c\"[0]", false},
        {"countries missing", minimalWithout("c"), "\"c\"", false},
        {"other languages missing", minimalWith("l", J(R"({"p":1})")), "\"l\": \"o\"", false},
        {"genre without s", minimalWith("g", J(R"([{"i":1,"n":"x"}])")), "\"g\"[0]: \"s\"", false},
        {"person without image", minimalWith("r", J(R"([{"p":{"i":1},"t":1,"o":0}])")), "\"m\"", false},
        {"crew role 5", minimalWith("r", J(R"([{"p":{"i":1,"m":{}},"t":5,"o":0}])")), "`5` is not one of the supported values: 0, 1, 2, 3, 4", true},
        {"subtitle language bad", minimalWith("s", J(R"([{"l":100}])")), "\"s\"[0]: \"l\"", true},
    };
    for (const Case &c : cases) {
        // Starting from the opposite of the expected value makes a case fail when nothing is
        // thrown, since decodeError then leaves the flag untouched.
        bool argument = !c.argument;
        // The value is turned back into text because decodeError parses its input. The fraction
        // case survives this: 7.0 is written as 7.0 and so stays a floating-point number.
        const QString msg = decodeError([](const JsonValue &v) { MediaPost::fromJson(v); }, c.json.toJsonText().constData(), &argument);
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.mentions))) << c.name << ": " << msg.toStdString();
        EXPECT_EQ(argument, c.argument) << c.name;
    }
}

TEST(CatalogueRecords, SmallRecordRules)
{
    // A whole number is accepted where a rating is expected, but 7 is written back as 7.0.
    const ScoreReference seven = ScoreReference::fromJson(J(R"({"s": 7})"));
    EXPECT_EQ(seven.rating, 7.0);
    EXPECT_EQ(text(seven.toJson()), R"({"l":null,"s":7.0,"v":null,"t":null})");
    // A null local plot becomes an empty text, so the null itself does not survive a round trip.
    const Plot plot = Plot::fromJson(J(R"({"l": null, "e": "An old man"})"));
    EXPECT_EQ(plot.localPlot, "");
    EXPECT_EQ(text(plot.toJson()), R"({"l":"","e":"An old man"})");
    // The input keys are in reverse, which shows that the encoder uses its own fixed order and not
    // the order read.
    EXPECT_EQ(text(Info::fromJson(J(R"({"t":5,"a":0,"b":"x","e":2,"y":1999,"s":1})")).toJson()),
              R"({"s":1,"y":1999,"e":2,"b":"x","a":0,"t":5})");
}

TEST(GetRecentPostResponseModel, AbsentAndNullListsAreEmpty)
{
    JsonValue v = JsonValue::object();
    v.insert("m", JsonValue::array({J(kMinimalPost), J(kMinimalPost)}));
    // Here "s" is null while "u", "t" and "d" are missing altogether; both forms must give empty
    // lists.
    v.insert("s", JsonValue());
    const auto home = GetRecentPostResponseModel::fromJson(v);
    EXPECT_EQ(home.movies.size(), 2);
    EXPECT_TRUE(home.musics.isEmpty() && home.series.isEmpty() && home.stories.isEmpty() && home.demos.isEmpty());
    // All five keys are written even when their lists are empty.
    EXPECT_EQ(home.toJson().keys(), QStringList({"m", "u", "s", "t", "d"}));
    // One incomplete item makes the whole response fail; it is not skipped.
    EXPECT_THROW(GetRecentPostResponseModel::fromJson(J(R"({"u": [{"i": 1}]})")), JsonDecodeError);
}

TEST(DownloadLink, Codec)
{
    const char *json = R"({"a":1,"e":3,"q":"1080p","s":"1.2 GB","l":"QUJD","t":2})";
    const DownloadLink d = DownloadLink::fromJson(J(json));
    EXPECT_EQ(d.addressCode, 2);
    EXPECT_EQ(text(d.toJson()), json);
    EXPECT_EQ(d.toString(), "{a: 1, e: 3, q: 1080p, s: 1.2 GB, l: QUJD, t: 2}");
    // All six keys are required, so the object is rebuilt without one of them in turn and must be
    // refused each time.
    for (const char *key : {"a", "e", "q", "s", "l", "t"}) {
        JsonValue missing = JsonValue::object();
        const JsonValue whole = J(json);
        for (const auto &[k, v] : whole.toObject())
            if (k != key)
                missing.insert(k, v);
        EXPECT_THROW(DownloadLink::fromJson(missing), JsonDecodeError) << key;
    }
}

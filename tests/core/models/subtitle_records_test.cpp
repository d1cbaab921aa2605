/*
 * Checks the subtitle record, with the sentences and word tips nested in it, from JSON to objects
 * and back to text. The subtitle's own keys may be absent and fall back to defaults, while a
 * sentence cannot do without "p" and "l", nor a tip without "tt". An error deep in the tree fails
 * the whole decode. Equality leaves out some fields of subtitles and tips, so the full round trip
 * is compared by text as well as by value.
 */
#include "core/models/vesk_subtitle.h"
#include "json_test_support.h"

TEST(VeskSubtitle, EmptyObjectGivesDefaults)
{
    const VeskSubtitle s = VeskSubtitle::fromJson(J("{}"));
    EXPECT_EQ(s.id, 0);
    EXPECT_EQ(s.d, "");
    EXPECT_EQ(s.c, "");
    // Not every default is zero: the language falls back to En, which is written as code 1, and vo
    // starts at 1.
    EXPECT_EQ(s.language, LanguageType::En);
    EXPECT_EQ(s.season, 0);
    EXPECT_EQ(s.episode, 0);
    EXPECT_EQ(s.vo, 1);
    EXPECT_EQ(s.tc, 0);
    EXPECT_FALSE(s.hv);
    EXPECT_FALSE(s.ip);
    EXPECT_FALSE(s.mu.has_value());
    EXPECT_TRUE(s.sentences.isEmpty());
    EXPECT_EQ(text(s.toJson()),
              R"({"i":0,"d":"","c":"","l":1,"a":0,"e":0,"vo":1,"tc":0,"hv":false,"mu":null,"ip":false,"s":[]})");
    // Nulls read like absent keys.
    EXPECT_EQ(VeskSubtitle::fromJson(J(R"({"i":null,"d":null,"l":null,"vo":null,"hv":null,"s":null})")), s);
}

TEST(VeskSubtitle, FullObjectRoundTrips)
{
    // The result is compared by text, so this sample must be written just as the encoder writes
    // it: same key order, no spaces between tokens, null for absent values. Language code 13 is
    // fa.
    const char *json = R"({"i":12,"d":"desc","c":"file","l":13,"a":2,"e":5,"vo":3,"tc":40,"hv":true,"mu":"u","ip":true,)"
                       R"("s":[{"p":0,"i":1000,"o":2500,"t":"Hello there","l":"سلام","wt":[)"
                       R"({"wt":"there","si":1,"tt":0,"d":"<b>x</b>","ti":4,"te":9,"e":{"i":3,"t":"there","ps":null,"pk":null,"s":null,"d":[],"st":[]}}]}]})";
    const VeskSubtitle s = VeskSubtitle::fromJson(J(json));
    EXPECT_EQ(s.language, LanguageType::fa);
    ASSERT_EQ(s.sentences.size(), 1);
    const VeskSentence &sentence = s.sentences.first();
    EXPECT_EQ(sentence.startMs, 1000);
    EXPECT_EQ(sentence.endMs, 2500);
    EXPECT_EQ(sentence.nativeText, QString::fromUtf8("سلام"));
    ASSERT_EQ(sentence.wordTips.size(), 1);
    EXPECT_EQ(sentence.wordTips[0].entry->text, "there");
    // Comparing text catches a lost "mu", "ip", "ti" or "te", which the equality check on the next
    // line would let through.
    EXPECT_EQ(text(s.toJson()), json);
    EXPECT_EQ(VeskSubtitle::fromJson(s.toJson()), s);
}

TEST(VeskSubtitle, DecodingErrors)
{
    // The last column tells the kinds of error apart: true for the row whose number is well formed
    // but is no known language code, false for wrong types and missing keys.
    struct Case { const char *name; const char *json; const char *mentions; bool argument; };
    const Case cases[] = {
        {"id as fraction", R"({"i": 7.0})", "\"i\"", false},
        {"id as text", R"({"i": "7"})", "\"i\"", false},
        {"bad language code", R"({"l": 99})", "`99` is not one of the supported values: 0, 1,", true},
        {"language as text", R"({"l": "en"})", "\"l\"", false},
        {"flag as integer", R"({"hv": 1})", "\"hv\"", false},
        {"sentences not a list", R"({"s": {}})", "\"s\"", false},
        {"sentence not an object", R"({"s": [1]})", "\"s\"[0]", false},
        {"sentence without l", R"({"s": [{"p":0,"i":0,"o":1,"t":"a"}]})", "\"l\"", false},
        {"sentence without p", R"({"s": [{"i":0,"o":1,"t":"a","l":""}]})", "\"p\"", false},
        {"second sentence bad start", R"({"s": [{"p":0,"i":0,"o":1,"t":"a","l":""},{"p":1,"i":"0","o":1,"t":"a","l":""}]})", "\"s\"[1]", false},
        {"tip without tt", R"({"s": [{"p":0,"i":0,"o":1,"t":"a","l":"","wt":[{"wt":"a"}]}]})", "\"tt\"", false},
        {"tip entry not object", R"({"s": [{"p":0,"i":0,"o":1,"t":"a","l":"","wt":[{"tt":0,"e":[]}]}]})", "\"e\"", false},
        {"tip entry without t", R"({"s": [{"p":0,"i":0,"o":1,"t":"a","l":"","wt":[{"tt":0,"e":{"i":1}}]}]})", "\"t\"", false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected answer, so the check after the call fails if
        // decodeError never sets it.
        bool argument = !c.argument;
        const QString msg = decodeError([](const JsonValue &v) { VeskSubtitle::fromJson(v); }, c.json, &argument);
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.mentions))) << c.name << ": " << msg.toStdString();
        EXPECT_EQ(argument, c.argument) << c.name;
    }
    EXPECT_THROW(VeskSubtitle::fromJson(J("[]")), JsonDecodeError);
    // A null key inside the record reads as absent, but null in place of the whole record is an
    // error.
    EXPECT_THROW(VeskSubtitle::fromJson(J("null")), JsonDecodeError);
}

TEST(VeskSentence, TipsAndEmptySentence)
{
    const VeskSentence noTips = VeskSentence::fromJson(J(R"({"p":3,"i":0,"o":1,"t":"a","l":"b","wt":null})"));
    EXPECT_TRUE(noTips.wordTips.isEmpty());
    EXPECT_EQ(text(noTips.toJson()), R"({"p":3,"i":0,"o":1,"t":"a","l":"b","wt":[]})");

    // The default constructor gives this same sentence. Its position is -1, so code that uses the
    // position as an index has to test isEmptySentence() first.
    const VeskSentence empty = VeskSentence::empty();
    EXPECT_EQ(empty.position, -1);
    EXPECT_EQ(empty.startMs, 0);
    EXPECT_EQ(empty.endMs, 0);
    EXPECT_TRUE(empty.text.isEmpty() && empty.nativeText.isEmpty() && empty.wordTips.isEmpty());
    EXPECT_TRUE(empty.isEmptySentence());
    EXPECT_EQ(VeskSentence(), empty);
    EXPECT_FALSE(noTips.isEmptySentence());
}

TEST(WordTip, KindsAndEquality)
{
    struct Case { int tt; bool vocabulary, reference, pronunciation; };
    // Of the numbers tried, 0 and 1 have a kind of their own, while 2, 5 and -1 all come out as
    // pronunciation. An unexpected number is therefore not refused, and one of the three checks is
    // true in each row.
    for (const Case &c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true},
                          Case{5, false, false, true}, Case{-1, false, false, true}}) {
        const WordTip tip = WordTip::fromJson(JsonValue::object({{"tt", c.tt}}));
        EXPECT_EQ(tip.isVocabulary(), c.vocabulary) << c.tt;
        EXPECT_EQ(tip.isReference(), c.reference) << c.tt;
        EXPECT_EQ(tip.isPronunciation(), c.pronunciation) << c.tt;
        EXPECT_FALSE(tip.hasDescription());
    }
    const WordTip a = WordTip::fromJson(J(R"({"wt":"x","si":2,"tt":0,"d":"desc","ti":1,"te":2,"e":{"i":1,"t":"x"}})"));
    const WordTip b = WordTip::fromJson(J(R"({"wt":"x","si":2,"tt":0,"d":"desc","ti":9})"));
    EXPECT_EQ(a, b); // ti, te and entry take no part
    EXPECT_NE(a, WordTip::fromJson(J(R"({"wt":"x","si":3,"tt":0,"d":"desc"})")));
    EXPECT_NE(a, WordTip::fromJson(J(R"({"wt":"x","si":2,"tt":1,"d":"desc"})")));
    EXPECT_NE(a, WordTip::fromJson(J(R"({"wt":"x","si":2,"tt":0})")));
    EXPECT_EQ(text(WordTip::fromJson(J(R"({"tt":1})")).toJson()), R"({"wt":null,"si":null,"tt":1,"d":null,"ti":null,"te":null,"e":null})");
}

TEST(VeskSubtitle, EqualityIgnoresMuAndIp)
{
    const VeskSubtitle a = VeskSubtitle::fromJson(J(R"({"i":1,"mu":"a","ip":true})"));
    const VeskSubtitle b = VeskSubtitle::fromJson(J(R"({"i":1,"mu":"b","ip":false})"));
    EXPECT_EQ(a, b);
    struct Case { const char *name; const char *json; };
    // Apart from the first, which changes the id, each row keeps "i" at 1 and moves one other
    // field off its default. A field added to the equality needs a row here.
    for (const Case &c : {Case{"id", R"({"i":2})"}, Case{"language", R"({"i":1,"l":2})"}, Case{"d", R"({"i":1,"d":"x"})"},
                          Case{"c", R"({"i":1,"c":"x"})"}, Case{"season", R"({"i":1,"a":1})"}, Case{"episode", R"({"i":1,"e":1})"},
                          Case{"vo", R"({"i":1,"vo":2})"}, Case{"tc", R"({"i":1,"tc":1})"}, Case{"hv", R"({"i":1,"hv":true})"},
                          Case{"sentences", R"({"i":1,"s":[{"p":0,"i":0,"o":1,"t":"a","l":""}]})"}})
        EXPECT_NE(a, VeskSubtitle::fromJson(J(c.json))) << c.name;
}

TEST(VeskSubtitle, TextForm)
{
    VeskSubtitle s;
    s.id = 4;
    s.sentences << VeskSentence(0, 10, 20, "Hi", "", {WordTip(QString("Hi"), 0, 2)});
    // Unlike the JSON form, this one leaves texts unquoted, so an empty text puts nothing after
    // its colon, and absent values print as null. The tip built above shows its arguments in
    // order: wt Hi, si 0, tt 2.
    EXPECT_EQ(s.toString(),
              "{i: 4, d: , c: , l: 1, a: 0, e: 0, vo: 1, tc: 0, hv: false, mu: null, ip: false, "
              "s: [{p: 0, i: 10, o: 20, t: Hi, l: , wt: [{wt: Hi, si: 0, tt: 2, d: null, ti: null, te: null, e: null}]}]}");
}

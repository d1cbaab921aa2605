/*
 * Checks that dictionary entries and their nested definitions, examples, prepositions and word
 * forms decode from JSON and encode back in a fixed key order. The tests go from the smallest
 * accepted entry, through one with a value for each key, to nulls and malformed input. Comparing
 * the whole encoded text covers key order and null handling at once. Expected failures pass
 * through decodeError, which returns the message and reports the kind of error.
 */
#include "core/models/dictionary_entry.h"
#include "json_test_support.h"

TEST(DictionaryEntry, MinimalObject)
{
    const DictionaryEntry e = DictionaryEntry::fromJson(J(R"({"i": 5, "t": "run"})"));
    EXPECT_EQ(e.id, 5);
    EXPECT_EQ(e.text, "run");
    EXPECT_FALSE(e.pronunciationUs || e.pronunciationUk || e.shortDefinition);
    EXPECT_TRUE(e.definitions.isEmpty() && e.steams.isEmpty());
    // Absent optional texts are written as null, but the absent lists "d" and "st" as empty lists.
    EXPECT_EQ(text(e.toJson()), R"({"i":5,"t":"run","ps":null,"pk":null,"s":null,"d":[],"st":[]})");
    EXPECT_EQ(e.toString(), "{i: 5, t: run, ps: null, pk: null, s: null, d: [], st: []}");
}

TEST(DictionaryEntry, EveryKeyRoundTrips)
{
    // The text is compact and already in the encoder's key order, so it can be compared with the
    // output unchanged. A key moved here would break the last check, though decoding would still
    // work.
    const char *json =
        R"({"i":1,"t":"get","ps":"ɡet","pk":"ɡet","s":"to obtain","d":[)"
        R"({"i":10,"t":"obtain","ot":"گرفتن","ps":4,"sf":"a","cf":"b","ic":true,"pf":"got","pp":"gotten","in":false,"p":1,)"
        R"("dt":"t","d":"desc","s":"acquire","a":"lose","ff":"full","e":[{"i":1,"t":"Get it.","tt":"بگیرش."}],)"
        R"("pr":[{"i":2,"t":"get up","tt":"بلند شدن","p":0,"e":[{"i":3,"t":"Get up!","tt":"بلند شو!"}]}]}],)"
        R"("st":[{"i":7,"t":"got","ei":1}]})";
    const DictionaryEntry e = DictionaryEntry::fromJson(J(json));
    ASSERT_EQ(e.definitions.size(), 1);
    const DictionaryDefinition &d = e.definitions[0];
    EXPECT_EQ(d.partOfSpeech, PartOfSpeech::VERB);
    EXPECT_EQ(d.secondaryText, QString::fromUtf8("گرفتن"));
    EXPECT_EQ(d.isCountable, true);
    // A stored false must stay apart from an absent value: an empty optional does not equal false,
    // so this fails if "in" is dropped.
    EXPECT_EQ(d.isProperName, false);
    ASSERT_EQ(d.prepositions.size(), 1);
    EXPECT_EQ(d.prepositions[0].examples.size(), 1);
    EXPECT_EQ(e.steams[0].entryId, 1);
    EXPECT_EQ(text(e.toJson()), json);
}

TEST(DictionaryDefinition, NullsAndDefaults)
{
    // Null for "e" and "pr" reads as an empty list, and they are written back as [] and not as
    // null.
    const DictionaryDefinition d = DictionaryDefinition::fromJson(J(R"({"i":1,"t":"x","ps":null,"e":null,"pr":null})"));
    EXPECT_FALSE(d.partOfSpeech.has_value());
    EXPECT_TRUE(d.examples.isEmpty() && d.prepositions.isEmpty());
    EXPECT_EQ(text(d.toJson()),
              R"({"i":1,"t":"x","ot":null,"ps":null,"sf":null,"cf":null,"ic":null,"pf":null,"pp":null,"in":null,)"
              R"("p":null,"dt":null,"d":null,"s":null,"a":null,"ff":null,"e":[],"pr":[]})");
    const DictionaryPreposition p = DictionaryPreposition::fromJson(J(R"({"i":1,"t":"a","tt":"b","p":2})"));
    EXPECT_TRUE(p.examples.isEmpty());
    EXPECT_EQ(text(p.toJson()), R"({"i":1,"t":"a","tt":"b","p":2,"e":[]})");
    // A word form built without an entry id writes null under "ei" and does not leave the key out.
    EXPECT_EQ(text(DictionarySteam(3, "ran").toJson()), R"({"i":3,"t":"ran","ei":null})");
    // The word form's in-memory entry text is never encoded.
    EXPECT_EQ(text(DictionarySteam(3, "ran", 1, QString("run")).toJson()), R"({"i":3,"t":"ran","ei":1})");
}

TEST(DictionaryEntry, DecodingErrors)
{
    auto entry = [](const JsonValue &v) { DictionaryEntry::fromJson(v); };
    struct Case { const char *name; const char *json; const char *mentions; bool argument; };
    // The fragments check how deep the reported path goes, as in "d"[0]: "t" for the first
    // definition's missing text. Code 40 is the one argument error here, because the codes for
    // parts of speech end at 37; wrong types and missing keys are plain decoding errors.
    const Case cases[] = {
        {"no id", R"({"t":"x"})", "\"i\"", false},
        {"no text", R"({"i":1})", "\"t\"", false},
        {"id as fraction", R"({"i":1.0,"t":"x"})", "\"i\"", false},
        {"id as text", R"({"i":"1","t":"x"})", "\"i\"", false},
        {"text as number", R"({"i":1,"t":5})", "\"t\"", false},
        {"pronunciation as number", R"({"i":1,"t":"x","ps":1})", "\"ps\"", false},
        {"definitions not list", R"({"i":1,"t":"x","d":{}})", "\"d\"", false},
        {"definition without text", R"({"i":1,"t":"x","d":[{"i":1}]})", "\"d\"[0]: \"t\"", false},
        {"bad part of speech", R"({"i":1,"t":"x","d":[{"i":1,"t":"y","ps":40}]})", "`40` is not one of the supported values", true},
        {"countable as text", R"({"i":1,"t":"x","d":[{"i":1,"t":"y","ic":"yes"}]})", "\"ic\"", false},
        {"example without translation", R"({"i":1,"t":"x","d":[{"i":1,"t":"y","e":[{"i":1,"t":"a"}]}]})", "\"tt\"", false},
        {"preposition without position", R"({"i":1,"t":"x","d":[{"i":1,"t":"y","pr":[{"i":1,"t":"a","tt":"b"}]}]})", "\"p\"", false},
        {"word form without id", R"({"i":1,"t":"x","st":[{"t":"a"}]})", "\"st\"[0]: \"i\"", false},
        {"word form entry id as text", R"({"i":1,"t":"x","st":[{"i":1,"t":"a","ei":"1"}]})", "\"ei\"", false},
    };
    for (const Case &c : cases) {
        // The flag begins with the wrong value, so an entry that decodes without an error cannot
        // pass by accident.
        bool argument = !c.argument;
        const QString msg = decodeError(entry, c.json, &argument);
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.mentions))) << c.name << ": " << msg.toStdString();
        EXPECT_EQ(argument, c.argument) << c.name;
    }
}

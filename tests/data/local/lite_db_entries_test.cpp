/*
 * Pins down how LiteDbEntries::decode turns a JSON list into entries: they come out sorted by id
 * whatever their order in the text, a repeated id keeps its last element, and `null` counts as an
 * empty list. Malformed text or a wrong shape throws JsonDecodeError, while a part of speech
 * outside the accepted values throws JsonArgumentError. The optional callback reports progress as
 * a done count and a total.
 */
#include "data/datasource/local/lite_db_entries.h"

#include "core/util/json/json_error.h"

#include <gtest/gtest.h>

namespace {

TEST(LiteDbEntries, DecodesListsAndNull)
{
    EXPECT_TRUE(LiteDbEntries::decode("[]").empty());
    EXPECT_TRUE(LiteDbEntries::decode(" [ \n ] ").empty());
    EXPECT_TRUE(LiteDbEntries::decode("null").empty());
    EXPECT_TRUE(LiteDbEntries::decode("\nnull\n").empty());

    // Texts holding brackets, commas and escaped quotes do not end an element early.
    const auto entries = LiteDbEntries::decode(R"([
        {"i": 2, "t": "b, [x] {y}", "d": [{"i": 5, "t": "say \"hi\", then ]", "ot": "verb", "ps": 4}],
         "st": [{"i": 9, "t": "b"}]},
        {"i": 1, "t": "a\\"}
    ])");
    ASSERT_EQ(entries.size(), 2u);
    // The text lists id 2 before id 1, so index 0 holding id 1 shows the sort.
    EXPECT_EQ(entries[0].id, 1);
    // In the JSON the text ends in two backslashes, which decode to one. The second must not be
    // taken as escaping the closing quote.
    EXPECT_EQ(entries[0].text, QStringLiteral("a\\"));
    EXPECT_EQ(entries[1].text, QStringLiteral("b, [x] {y}"));
    ASSERT_EQ(entries[1].definitions.size(), 1);
    EXPECT_EQ(entries[1].definitions[0].text, QStringLiteral("say \"hi\", then ]"));
    EXPECT_EQ(entries[1].definitions[0].secondaryText, QStringLiteral("verb"));
    ASSERT_EQ(entries[1].steams.size(), 1);
    EXPECT_EQ(entries[1].steams[0].text, QStringLiteral("b"));
}

TEST(LiteDbEntries, LaterDuplicateWins)
{
    const auto entries = LiteDbEntries::decode(
        R"([{"i":3,"t":"first"},{"i":1,"t":"one"},{"i":3,"t":"second"},{"i":3,"t":"third"}])");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, QStringLiteral("one"));
    EXPECT_EQ(entries[1].id, 3);
    EXPECT_EQ(entries[1].text, QStringLiteral("third"));
}

TEST(LiteDbEntries, ManyEntriesKeepIdOrderAcrossChunks)
{
    QByteArray json = "[";
    // Ids run down from 10000 to 1, so an ascending result cannot come from the input order.
    for (int i = 10000; i > 0; --i)
        json += (i == 10000 ? "" : ",") + QByteArray(R"({"i":)") + QByteArray::number(i) + R"(,"t":"w)"
            + QByteArray::number(i) + "\"}";
    json += "]";
    qsizetype last = 0;
    const auto entries = LiteDbEntries::decode(json, [&](qsizetype done, qsizetype total) {
        EXPECT_EQ(total, 10000);
        // Keeping the highest count means the test does not depend on the order in which reports
        // arrive.
        last = std::max(last, done);
    });
    ASSERT_EQ(entries.size(), 10000u);
    for (size_t k = 0; k < entries.size(); ++k)
        ASSERT_EQ(entries[k].id, int(k) + 1);
    EXPECT_EQ(last, 10000);
}

TEST(LiteDbEntries, FaultsThrow)
{
    struct Case { const char *name; QByteArray text; bool argumentError; };
    const Case cases[] = {
        {"empty text", "", false},
        {"object, not a list", R"({"i":1,"t":"a"})", false},
        {"number, not a list", "12", false},
        {"element not an object", "[1]", false},
        {"missing id", R"([{"t":"a"}])", false},
        {"id as text", R"([{"i":"1","t":"a"}])", false},
        {"unterminated", R"([{"i":1,"t":"a"})", false},
        {"unterminated text", R"([{"i":1,"t":"a})", false},
        {"text after the list", R"([] x)", false},
        {"null then text", "null x", false},
        {"two commas", R"([{"i":1,"t":"a"},,{"i":2,"t":"b"}])", false},
        {"trailing comma", R"([{"i":1,"t":"a"},])", false},
        {"invalid utf-8", QByteArray(R"([{"i":1,"t":"a)") + char(0xff) + "\"}]", false},
        {"bad part of speech", R"([{"i":1,"t":"a","d":[{"i":1,"t":"x","ps":99}]}])", true},
    };
    for (const auto &c : cases) {
        // JsonArgumentError is caught first, so the two kinds stay apart even if it derives from
        // JsonDecodeError. An exception of another type escapes and fails the test.
        try {
            LiteDbEntries::decode(c.text);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const JsonArgumentError &) {
            EXPECT_TRUE(c.argumentError) << c.name;
        } catch (const JsonDecodeError &) {
            EXPECT_FALSE(c.argumentError) << c.name;
        }
    }
}

} // namespace

/*
 * Exercises the JSON value type, the strict field readers and the ISO date-time functions. Values
 * are parsed from text, inspected and written again, which shows what survives a round trip: key
 * order, and whether a number was an integer or floating point. The readers build on that
 * difference, since an integer field refuses 7.0. Date-times are parsed and formatted as a pair,
 * with the microseconds passed from one function to the other.
 */
#include "core/util/json/json_read.h"
#include "json_test_support.h"

#include <QTimeZone>

TEST(JsonValue, KeepsKeyOrderAndNumberKinds)
{
    // The way a number is written decides its kind: 7.0 and 1e3 are floating point although both
    // are whole. The second is written back as 1000.0, so reading it again gives the same kind.
    const JsonValue v = J(R"({"z": 1, "a": 7.0, "m": [true, null, "x"], "b": {"y": -2, "c": 1e3}})");
    EXPECT_EQ(v.keys(), QStringList({"z", "a", "m", "b"}));
    EXPECT_TRUE(v["z"].isInt());
    EXPECT_TRUE(v["a"].isDouble());
    EXPECT_TRUE(v["b"]["c"].isDouble());
    EXPECT_EQ(text(v), R"({"z":1,"a":7.0,"m":[true,null,"x"],"b":{"y":-2,"c":1000.0}})");
    // Written text reads back to the same value.
    EXPECT_EQ(JsonValue::parse(v.toJsonText()), v);
}

TEST(JsonValue, TextEscapesAndUnicode)
{
    const JsonValue v = J(R"({"t": "a\"b\\c\n\u00e9\ud83d\ude00/\u0001", "fa": "سلام"})");
    EXPECT_EQ(v["t"].toString(), QString::fromUtf8("a\"b\\c\né😀/\x01"));
    EXPECT_EQ(v.toJsonString(), QString::fromUtf8(R"({"t":"a\"b\\c\né😀/\u0001","fa":"سلام"})"));
}

TEST(JsonValue, MalformedTextIsRefused)
{
    // Covers cut-off input, trailing commas, a leading zero, numbers without digits on one side of
    // the point, a lone surrogate, a raw tab inside a text and a second value after the first.
    const char *cases[] = {
        "",           "{",          "{\"a\":}",     "[1,]",         "{\"a\":1,}",  "01",
        "1.",         ".5",         "-",            "tru",          "\"abc",       "\"\\x\"",
        "\"\\ud83d\"", "[1] [2]",   "{'a':1}",      "\"a\tb\"",     "NaN",         "{\"a\" 1}",
    };
    for (const char *c : cases)
        EXPECT_THROW(JsonValue::parse(QByteArray(c)), JsonDecodeError) << c;
    // Invalid UTF-8 inside a text.
    EXPECT_THROW(JsonValue::parse(QByteArray("\"\xff\"")), JsonDecodeError);
    // Hostile nesting fails cleanly instead of exhausting the stack.
    EXPECT_THROW(JsonValue::parse(QByteArray(100000, '[')), JsonDecodeError);
}

TEST(JsonValue, LargeIntegersAndDuplicates)
{
    // This is 2^53 + 1, which a double cannot hold, so the check fails if integers are parsed
    // through floating point.
    EXPECT_EQ(J("9007199254740993").toInt(), 9007199254740993LL);
    // The number is above the signed 64-bit maximum of 9223372036854775807, so it falls back to
    // floating point and is not refused.
    EXPECT_TRUE(J("12345678901234567890").isDouble());
    // A repeated key keeps its first place and takes the last value.
    const JsonValue v = J(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(text(v), R"({"a":3,"b":2})");
}

TEST(JsonValue, MapTextFormAndMasking)
{
    const JsonValue v = J(R"({"i": 1, "t": "hi", "n": null, "d": 7.0, "l": [1, {"password": "p"}], "jwtToken": null})");
    EXPECT_EQ(v.toMapText(), QString("{i: 1, t: hi, n: null, d: 7.0, l: [1, {password: p}], jwtToken: null}"));
    // Masking matches key names at any depth, here inside an object in a list, and replaces the
    // value whatever it holds. The key stays visible.
    EXPECT_EQ(v.toMapText({"password", "t"}), QString("{i: 1, t: ***, n: null, d: 7.0, l: [1, {password: ***}], jwtToken: null}"));
}

TEST(JsonValue, DoubleText)
{
    // Whole numbers keep ".0" so that the text reads back as floating point.
    EXPECT_EQ(jsonDoubleText(7.0), "7.0");
    EXPECT_EQ(jsonDoubleText(0.1), "0.1");
    EXPECT_EQ(jsonDoubleText(-2.5), "-2.5");
    EXPECT_EQ(jsonDoubleText(1e21), "1e+21");
}

TEST(JsonRead, StrictFieldReaders)
{
    const JsonValue o = J(R"({"int": 7, "frac": 7.0, "txt": "7", "nul": null, "b": true, "big": 3000000000, "obj": {}, "arr": []})");
    using namespace JsonRead;
    EXPECT_EQ(requireInt(o, "int"), 7);
    EXPECT_THROW(requireInt(o, "frac"), JsonDecodeError);
    EXPECT_THROW(requireInt(o, "txt"), JsonDecodeError);
    EXPECT_THROW(requireInt(o, "nul"), JsonDecodeError);
    EXPECT_THROW(requireInt(o, "absent"), JsonDecodeError);
    // 3000000000 is above the 32-bit maximum of 2147483647, so requireInt refuses it and does not
    // wrap it; requireInt64 takes it.
    EXPECT_THROW(requireInt(o, "big"), JsonDecodeError);
    EXPECT_EQ(requireInt64(o, "big"), 3000000000LL);
    // Null and absent both give an empty optional, but a value of the wrong type is still an
    // error, so bad data is not mistaken for missing data.
    EXPECT_FALSE(optionalInt(o, "nul").has_value());
    EXPECT_FALSE(optionalInt(o, "absent").has_value());
    EXPECT_THROW(optionalInt(o, "txt"), JsonDecodeError);
    // Unlike requireInt, this reader accepts both number kinds and gives a double.
    EXPECT_EQ(requireNumber(o, "int"), 7.0);
    EXPECT_EQ(requireNumber(o, "frac"), 7.0);
    EXPECT_THROW(requireString(o, "int"), JsonDecodeError);
    EXPECT_THROW(requireBool(o, "int"), JsonDecodeError);
    EXPECT_THROW(requireObject(o, "arr"), JsonDecodeError);
    EXPECT_THROW(requireArray(o, "obj"), JsonDecodeError);
    try {
        requireInt(o, "txt");
        // Reached just when requireInt raises nothing, which would otherwise let the check of the
        // message be skipped unnoticed.
        FAIL();
    } catch (const JsonDecodeError &e) {
        EXPECT_TRUE(e.message().contains("\"txt\"")) << e.message().toStdString();
    }
}

TEST(IsoDateTime, ParsesAndFormats)
{
    struct Case { const char *text; bool valid; bool utc; const char *formatted; };
    // An offset is converted to UTC: 10:20:30 at -0130 becomes 11:50:30. A time without a zone
    // stays local. Digits past the sixth are cut, not rounded, so .1234567 gives .123456, and
    // .123000 shrinks to three digits.
    const Case cases[] = {
        {"2024-03-05T10:20:30.123Z", true, true, "2024-03-05T10:20:30.123Z"},
        {"2024-03-05T10:20:30.123456Z", true, true, "2024-03-05T10:20:30.123456Z"},
        {"2024-03-05T10:20:30.123000Z", true, true, "2024-03-05T10:20:30.123Z"},
        {"2024-03-05T10:20:30", true, false, "2024-03-05T10:20:30.000"},
        {"2024-03-05 10:20", true, false, "2024-03-05T10:20:00.000"},
        {"2024-03-05", true, false, "2024-03-05T00:00:00.000"},
        {"20240305T102030Z", true, true, "2024-03-05T10:20:30.000Z"},
        {"2024-03-05T12:20:30+02:00", true, true, "2024-03-05T10:20:30.000Z"},
        {"2024-03-05T10:20:30.1234567-0130", true, true, "2024-03-05T11:50:30.123456Z"},
        {"2024-02-30T10:00:00Z", false, false, nullptr},
        {"2024-03-05T25:00:00Z", false, false, nullptr},
        {"yesterday", false, false, nullptr},
        {"", false, false, nullptr},
        {"2024-03-05T10:20:30Zjunk", false, false, nullptr},
    };
    for (const Case &c : cases) {
        // QDateTime resolves milliseconds at best, so the finer digits come back through micros
        // and have to be handed to the formatter.
        int micros = -1;
        const QDateTime dt = parseIsoDateTime(QString::fromLatin1(c.text), &micros);
        ASSERT_EQ(dt.isValid(), c.valid) << c.text;
        // Rows that must not parse have a null expected text, so they stop before the comparison.
        if (!c.valid)
            continue;
        EXPECT_EQ(dt.timeSpec() == Qt::UTC, c.utc) << c.text;
        EXPECT_EQ(isoDateTimeText(dt, micros).toStdString(), c.formatted) << c.text;
    }
}

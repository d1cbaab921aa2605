/*
 * Checks the input validators and the small text, list and number helpers against expected
 * answers, mostly held in tables. The validator tests pass rows to isValidMobile, isValidEmail and
 * validatePassword, where an absent value is refused just as empty text is. The checks use EXPECT
 * and not ASSERT, so one failing row does not hide the rows after it. The tests share no state
 * except the process-wide default locale, which the price test changes and puts back.
 */
#include "core/util/extensions.h"
#include "core/util/validators.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Messages are compared as whole strings, so a change of wording in the validator has to be
// repeated here.
const QString kTooShort = QStringLiteral("رمز باید حداقل 8 حرف باشد");
const QString kSpace = QStringLiteral("رمز نمیتواند کاراکتر خالی داشته باشد");

// The text is optional because the validators accept a missing value; a nullopt row covers that
// case apart from the empty string.
struct TextCase
{
    const char *name;
    std::optional<QString> text;
    bool expected;
};

TEST(Validators, MobileForms)
{
    const TextCase cases[] = {
        {"zero nine and nine digits", u"09123456789"_qs, true},
        {"plus98 and nine and nine digits", u"+989123456789"_qs, true},
        {"ten digits without leading zero", u"9123456789"_qs, false},
        {"zero nine and eight digits", u"0912345678"_qs, false},
        {"zero nine and ten digits", u"091234567890"_qs, false},
        {"0098 prefix", u"00989123456789"_qs, false},
        {"empty", u""_qs, false},
        {"absent", std::nullopt, false},
        {"trailing newline", u"09123456789\n"_qs, false},
        {"leading space", u" 09123456789"_qs, false},
        {"persian digits before conversion", u"۰۹۱۲۳۴۵۶۷۸۹"_qs, false},
        {"letters inside", u"0912345678a"_qs, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Validators::isValidMobile(c.text), c.expected) << c.name;
    // The validator does not convert digits itself: the Persian number that fails in the table
    // passes once toEnglishNumber has turned it into 09123456789.
    EXPECT_TRUE(Validators::isValidMobile(ToEnglishNumber::toEnglishNumber(u"۰۹۱۲۳۴۵۶۷۸۹"_qs)));
}

TEST(Validators, EmailForms)
{
    // The tail after the dot takes two to five letters: ir and abcde pass, c and abcdef fail, and
    // c0m fails for its digit.
    const TextCase cases[] = {
        {"plain", u"ali@example.com"_qs, true},
        {"two letter tail", u"a.b-c_d@mail.ir"_qs, true},
        {"five letter tail", u"x@y.abcde"_qs, true},
        {"one letter tail", u"x@y.c"_qs, false},
        {"six letter tail", u"x@y.abcdef"_qs, false},
        {"digit in tail", u"x@y.c0m"_qs, false},
        {"no at sign", u"example.com"_qs, false},
        {"space inside", u"a b@c.com"_qs, false},
        {"empty", u""_qs, false},
        {"absent", std::nullopt, false},
        {"trailing newline", u"ali@example.com\n"_qs, false},
        {"upper case letters", u"Ali@Example.COM"_qs, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Validators::isValidEmail(c.text), c.expected) << c.name;
}

TEST(Validators, PasswordChecksInOrder)
{
    // An expected nullopt means the password is accepted. The space check wins over the length
    // check: "a b" has three characters, yet it reports the space. Seven characters are too few
    // and eight are enough.
    struct Case
    {
        const char *name;
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, kTooShort},
        {"empty", u""_qs, kTooShort},
        {"three characters", u"abc"_qs, kTooShort},
        {"seven characters", u"abcdefg"_qs, kTooShort},
        {"short with space gives space message", u"a b"_qs, kSpace},
        {"nine characters with a space", u"abcd efgh"_qs, kSpace},
        {"only a space", u" "_qs, kSpace},
        {"eight characters", u"abcdefgh"_qs, std::nullopt},
        {"long persian", u"رمزعبوربلند"_qs, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Validators::validatePassword(c.text), c.expected) << c.name;
}

TEST(Extensions, ToEnglishNumber)
{
    // Persian digits change one for one; letters, spaces and empty text come through as they were.
    const std::pair<QString, QString> cases[] = {
        {u"۱۲۳abc"_qs, u"123abc"_qs},
        {u"۰۱۲۳۴۵۶۷۸۹"_qs, u"0123456789"_qs},
        {u"٠١٢"_qs, u"٠١٢"_qs}, // Arabic-Indic digits are kept
        {u"سلام ۵"_qs, u"سلام 5"_qs},
        {u""_qs, u""_qs},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ToEnglishNumber::toEnglishNumber(in), out) << in.toStdString();
}

TEST(Extensions, ToBoolean)
{
    EXPECT_TRUE(SrintToBool::toBoolean(u"TRUE"_qs));
    EXPECT_TRUE(SrintToBool::toBoolean(u"1"_qs));
    EXPECT_FALSE(SrintToBool::toBoolean(u"False"_qs));
    EXPECT_FALSE(SrintToBool::toBoolean(u"0"_qs));
    // Text that is neither a boolean word nor 0 or 1 raises instead of counting as false, so
    // callers must be ready for the exception.
    EXPECT_THROW(SrintToBool::toBoolean(u"yes"_qs), UnsupportedOperation);
    EXPECT_THROW(SrintToBool::toBoolean(u""_qs), UnsupportedOperation);
}

TEST(Extensions, ContainsIgnoreCaseIsWholeElement)
{
    const QStringList list{u"Apple"_qs, u"Pear"_qs};
    EXPECT_TRUE(StringExtensions::containsIgnoreCase(list, u"apple"_qs));
    EXPECT_TRUE(StringExtensions::containsIgnoreCase(list, u"PEAR"_qs));
    EXPECT_FALSE(StringExtensions::containsIgnoreCase(list, u"app"_qs));
    EXPECT_FALSE(StringExtensions::containsIgnoreCase({}, u"apple"_qs));
}

TEST(Extensions, OrderByIsStableAndLeavesSourceAlone)
{
    struct Item
    {
        int key;
        char tag;
    };
    // Keys repeat so that the tags show the order among equals: a stands before c under key 2, and
    // b before d under key 1.
    const QList<Item> source{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    const auto asc = IterableExtensions::orderBy(source, [](const Item &i) { return i.key; });
    QString tags;
    for (const auto &i : asc)
        tags += QLatin1Char(i.tag);
    // Key 0 gives e, key 1 gives b and d, key 2 gives a and c.
    EXPECT_EQ(tags, u"ebdac"_qs);
    const auto desc = IterableExtensions::orderByDescending(source, [](const Item &i) { return i.key; });
    tags.clear();
    for (const auto &i : desc)
        tags += QLatin1Char(i.tag);
    // Descending order is not the ascending list reversed, which would read cadbe: equal keys
    // still keep their source order.
    EXPECT_EQ(tags, u"acbde"_qs);
    EXPECT_EQ(source.first().tag, 'a');
    // A std::vector is accepted as a source too, and the result still offers first(), which
    // std::vector lacks.
    const std::vector<QString> words{u"pear"_qs, u"apple"_qs};
    EXPECT_EQ(IterableExtensions::orderBy(words, [](const QString &s) { return s; }).first(), u"apple"_qs);
}

TEST(Extensions, PriceFormat)
{
    // A default-constructed QLocale copies the current default, kept here so that the last line
    // can restore it for tests run later in the same process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Numbers below three digits are filled up with zeros, so 5 becomes 005.
    EXPECT_EQ(PriceFormatterExtention::toPriceFormat(0), u"000"_qs);
    EXPECT_EQ(PriceFormatterExtention::toPriceFormat(5), u"005"_qs);
    EXPECT_EQ(PriceFormatterExtention::toPriceFormat(1234), u"1,234"_qs);
    EXPECT_EQ(PriceFormatterExtention::toPriceFormat(1234567), u"1,234,567"_qs);
    EXPECT_EQ(PriceFormatterExtention::toPriceFormat(-1500), u"-1,500"_qs);
    // The group separator follows the default locale at the time of the call, so the same number
    // now gets dots.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(PriceFormatterExtention::toPriceFormat(1234567), u"1.234.567"_qs);
    QLocale::setDefault(saved);
}

} // namespace

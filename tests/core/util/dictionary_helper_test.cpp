/*
 * Runs getCorrectWord over a table of inputs and compares each result with the expected word. The
 * rows pin one rule: listed punctuation, quotes, brackets and spaces go from both ends, while the
 * same characters inside a word stay, as in don't. Each row becomes a separate test named after
 * its first field.
 */
#include "core/util/dictionary_helper.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case
{
    // Becomes part of the test's name, so it must be unique in the table and hold only ASCII
    // letters, digits and underscores.
    const char *name;
    QString input;
    // QString compares null and empty as equal, so a row expecting QString() passes with either.
    QString expected;
};

// Cases print as their names in the test list.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class GetCorrectWord : public ::testing::TestWithParam<Case>
{};

TEST_P(GetCorrectWord, trimsListedCharactersAtBothEnds)
{
    EXPECT_EQ(DictionaryHelper::getCorrectWord(GetParam().input), GetParam().expected)
        << GetParam().input.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetCorrectWord,
    ::testing::Values(
        Case{"comma_and_space", QStringLiteral("hello, "), QStringLiteral("hello")},
        Case{"guillemets", QStringLiteral("«word»"), QStringLiteral("word")},
        Case{"only_listed", QStringLiteral("?!.,;: \"'"), QString()},
        Case{"empty", QString(), QString()},
        Case{"inner_apostrophe", QStringLiteral("don't"), QStringLiteral("don't")},
        Case{"quoted_with_apostrophe", QStringLiteral("'don't'"), QStringLiteral("don't")},
        Case{"arabic_comma_semicolon", QStringLiteral("کتاب") + QChar(0x060C) + QChar(0x061B),
             QStringLiteral("کتاب")},
        Case{"brackets_and_at", QStringLiteral("[@user]"), QStringLiteral("user")},
        Case{"inner_hyphen_kept", QStringLiteral("-well-known-"), QStringLiteral("well-known")},
        Case{"backslash_pipe", QStringLiteral("\\|word|\\"), QStringLiteral("word")},
        // A line break before the last character stops the end trim only.
        Case{"line_break_stops_end", QStringLiteral("one\ntwo."), QStringLiteral("one\ntwo.")},
        Case{"line_break_stops_start", QStringLiteral("(one\ntwo"), QStringLiteral("(one\ntwo")},
        Case{"trailing_line_break_kept", QStringLiteral("word\n"), QStringLiteral("word\n")},
        Case{"letters_untouched", QStringLiteral("Word"), QStringLiteral("Word")}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace

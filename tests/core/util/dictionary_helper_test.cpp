#include "core/util/dictionary_helper.h"

#include <gtest/gtest.h>

namespace {

struct CleanCase
{
    const char *name;
    QString input;
    QString expected;
};

class GetCorrectWordTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(GetCorrectWordTest, TrimsListedCharactersAtBothEnds)
{
    EXPECT_EQ(DictionaryHelper::getCorrectWord(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetCorrectWordTest,
    ::testing::Values(
        CleanCase{"comma_and_space", QStringLiteral("word, "), QStringLiteral("word")},
        CleanCase{"full_stop", QStringLiteral("run."), QStringLiteral("run")},
        CleanCase{"guillemets", QStringLiteral("\u00ABword\u00BB"), QStringLiteral("word")},
        CleanCase{"arabic_comma_and_semicolon", QStringLiteral("\u061Bword\u060C"), QStringLiteral("word")},
        CleanCase{"only_listed", QStringLiteral("?!., \"'"), QString()},
        CleanCase{"empty", QString(), QString()},
        CleanCase{"inner_apostrophe_stays", QStringLiteral("'don't'"), QStringLiteral("don't")},
        CleanCase{"inner_hyphen_stays", QStringLiteral("(well-known)"), QStringLiteral("well-known")},
        CleanCase{"at_sign_and_pipe", QStringLiteral("@word|"), QStringLiteral("word")},
        // A line break before the end stops the end rule, and one after the start stops the start rule.
        CleanCase{"line_break_inside", QStringLiteral(",one\ntwo,"), QStringLiteral(",one\ntwo,")},
        CleanCase{"line_break_at_end", QStringLiteral(",word\n"), QStringLiteral(",word\n")},
        CleanCase{"line_break_before_end", QStringLiteral("\nword,"), QStringLiteral("\nword,")},
        CleanCase{"unicode_letters_stay", QStringLiteral("caf\u00E9!"), QStringLiteral("caf\u00E9")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

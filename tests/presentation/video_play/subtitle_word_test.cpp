/*
 * Checks the model behind the subtitle words without any QML. A sentence is split into numbered
 * tokens, tips are attached to them by word number, and the tokens can be cut into lines. A
 * selection then marks tokens as they are touched and, on release, gives back their text and
 * clears the marks. The marks live in the word list itself, so the same list must be passed to
 * touch and release.
 */
#include "widget/video_play/subtitle_word.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

QStringList texts(const QList<SubtitleWord> &words)
{
    QStringList out;
    for (const auto &w : words)
        out << w.text;
    return out;
}

struct TokenCase
{
    const char *name;
    QString text;
    QStringList tokens;
    int tipWordIndex;   // word number carrying a described tip, 0 = none
    int tippedToken;    // token position expected to carry it, -1 = none
};

// Cases print as their names in the test list.
void PrintTo(const TokenCase &c, std::ostream *os) { *os << c.name; }

class Tokenize : public ::testing::TestWithParam<TokenCase>
{};

TEST_P(Tokenize, splitsAndNumbersWords)
{
    const TokenCase &c = GetParam();
    QList<SubtitleTipKey> tips;
    if (c.tipWordIndex > 0)
        tips.append({c.tipWordIndex, true});
    const auto words = SubtitleWords::tokenize(c.text, tips);
    EXPECT_EQ(texts(words), c.tokens);
    for (const auto &w : words) {
        // Holds in both directions: the expected token must carry the tip and every other token
        // must not. With -1 no token may have one.
        EXPECT_EQ(w.tipIndex.has_value(), w.index == c.tippedToken) << "token " << w.index;
        EXPECT_FALSE(w.selected);
    }
}

// Tip word numbers start at 1 and pass over line breaks: in "one\ntwo" word 2 is token 2, as token
// 1 is the break. Empty tokens do count, so in "\nhi" the empty text before the break is word 1
// and "hi" is word 2. Empty input still gives one empty token.
INSTANTIATE_TEST_SUITE_P(
    Table, Tokenize,
    ::testing::Values(
        TokenCase{"plain", "I see you", {"I", "see", "you"}, 2, 1},
        TokenCase{"line_break", "one\ntwo", {"one", "\n", "two"}, 2, 2},
        TokenCase{"crlf_break", "one\r\ntwo", {"one", "\n", "two"}, 2, 2},
        // Two spaces leave an empty token that counts as word 2.
        TokenCase{"double_space", "one  two", {"one", "", "two"}, 3, 2},
        TokenCase{"leading_break", "\nhi", {"", "\n", "hi"}, 2, 2},
        TokenCase{"trailing_space", "hi ", {"hi", ""}, 0, -1},
        TokenCase{"empty", "", {""}, 0, -1}),
    [](const ::testing::TestParamInfo<TokenCase> &info) { return std::string(info.param.name); });

// A tip without a description, two described tips on one word, or a tip without a word number all
// leave the word unmarked.
TEST(SubtitleWordTips, onlyOneDescribedTipMarksAWord)
{
    const QString text = QStringLiteral("a big dog");
    EXPECT_FALSE(SubtitleWords::tokenize(text, {{2, false}}).at(1).tipIndex);
    EXPECT_FALSE(SubtitleWords::tokenize(text, {{2, true}, {2, true}}).at(1).tipIndex);
    EXPECT_FALSE(SubtitleWords::tokenize(text, {{std::nullopt, true}}).at(1).tipIndex);
    const auto words = SubtitleWords::tokenize(text, {{3, false}, {2, true}});
    ASSERT_TRUE(words.at(1).tipIndex);
    // The value is the tip's place in the list passed in, here 1 for the second entry, and not the
    // word number 2.
    EXPECT_EQ(*words.at(1).tipIndex, 1);
}

TEST(SubtitleWordLines, cutAtBreakTokens)
{
    const auto lines = SubtitleWords::lines(SubtitleWords::tokenize("a b\nc", {}));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(texts(lines.at(0)), QStringList({"a", "b"}));
    EXPECT_EQ(texts(lines.at(1)), QStringList({"c"}));
    // Indexes keep counting over the whole sentence, so "c" is still token 3 although it is first
    // in its line. The break, token 2, belongs to neither line.
    EXPECT_EQ(lines.at(1).at(0).index, 3);
}

struct SelectCase
{
    const char *name;
    QList<int> touches; // in pointer order, repeats included
    QString text;
    int count;
    bool lookUp;
};

// Cases print as their names in the test list.
void PrintTo(const SelectCase &c, std::ostream *os) { *os << c.name; }

class Select : public ::testing::TestWithParam<SelectCase>
{};

// The tokens are the(0) quick(1) \n(2) brown(3) fox(4).
TEST_P(Select, releaseGivesSentenceOrder)
{
    // "the" (word 1) carries a tip.
    auto words = SubtitleWords::tokenize("the quick\nbrown fox", {{1, true}});
    SubtitleSelection selection;
    for (int i : GetParam().touches)
        selection.touch(words, i);
    const auto released = selection.release(words);
    EXPECT_EQ(released.text, GetParam().text);
    EXPECT_EQ(released.count, GetParam().count);
    EXPECT_EQ(released.lookUp, GetParam().lookUp);
    for (const auto &w : words)
        EXPECT_FALSE(w.selected);
}

// A look-up needs at least one touched word without a tip: "the" alone gives false, while "the
// quick" gives true and keeps the tip word in its text. The order and repeats of touches do not
// matter, so 1, 3, 1, 3 yields two words.
INSTANTIATE_TEST_SUITE_P(
    Table, Select,
    ::testing::Values(
        SelectCase{"click_one", {1}, "quick ", 1, true},
        SelectCase{"forward_drag", {1, 3, 4}, "quick brown fox ", 3, true},
        SelectCase{"backward_drag", {4, 3, 1}, "quick brown fox ", 3, true},
        SelectCase{"back_and_forth", {1, 3, 1, 3}, "quick brown ", 2, true},
        SelectCase{"tip_only", {0}, "the ", 1, false},
        SelectCase{"tip_and_plain", {0, 1}, "the quick ", 2, true},
        SelectCase{"line_break_token_ignored", {2}, "", 0, false},
        SelectCase{"nothing", {}, "", 0, false}),
    [](const ::testing::TestParamInfo<SelectCase> &info) { return std::string(info.param.name); });

// touch returns true only when it newly marks a word. A repeat and an index past the end, such as
// 7 in a list of two, both return false.
TEST(SubtitleSelectionTouch, aTouchedWordIsNotCountedTwice)
{
    auto words = SubtitleWords::tokenize("a b", {});
    SubtitleSelection selection;
    EXPECT_TRUE(selection.touch(words, 0));
    EXPECT_FALSE(selection.touch(words, 0));
    EXPECT_FALSE(selection.touch(words, 7));
    EXPECT_TRUE(words.at(0).selected);
    selection.release(words);
    EXPECT_TRUE(selection.touch(words, 0)); // a new press starts afresh
}

} // namespace

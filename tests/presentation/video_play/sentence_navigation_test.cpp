/*
 * Checks how a list of timed cues is searched for the one at a playing position and for the starts
 * to jump to around it. Each table row sends one position and delay through current, and the cue
 * found, or one numbered -1 when there is none, is handed on to nextStart and prevStart. A
 * separate test pins the limits that clampSeek puts on a seek target.
 */
#include "page/video_play/sentence_navigation.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct S
{
    int position = -1;
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool operator==(const S &) const = default;
};

// Its position of -1 equals the mark for "none" in NavCase::current, so one comparison covers both
// outcomes.
const S kNone{};
// A gap between 2 and 3, an overlap between 3 and 4.
const QList<S> kSubs{{1, 1000, 2000}, {2, 2000, 3000}, {3, 4000, 5500}, {4, 5000, 6000}};

struct NavCase
{
    const char *name;
    qint64 positionMs;
    qint64 delayMs;
    int current;                 // expected current position, -1 = none
    std::optional<qint64> next;  // expected next start (before adding the delay)
    std::optional<qint64> prev;
};

// Cases print as their names in the test list.
void PrintTo(const NavCase &c, std::ostream *os) { *os << c.name; }

class Navigation : public ::testing::TestWithParam<NavCase>
{};

TEST_P(Navigation, currentNextAndPrevious)
{
    const NavCase &c = GetParam();
    const S cur = SentenceNavigation::current(kSubs, c.positionMs, c.delayMs).value_or(kNone);
    EXPECT_EQ(cur.position, c.current);
    EXPECT_EQ(SentenceNavigation::nextStart(kSubs, cur, c.positionMs, c.delayMs), c.next);
    EXPECT_EQ(SentenceNavigation::prevStart(kSubs, cur, c.positionMs, c.delayMs), c.prev);
}

// The delay is taken off the position before the search: 2300 with delay 500 looks at 1800, inside
// cue 1, and 1600 with -500 looks at 2100, inside cue 2. At 5800 cue 4 is the last one, and the
// next start expected is its own, 5000.
INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    ::testing::Values(
        NavCase{"before_first", 200, 0, -1, 1000, std::nullopt},
        NavCase{"first", 1500, 0, 1, 2000, std::nullopt},
        NavCase{"boundary_belongs_to_second", 2000, 0, 2, 4000, 1000},
        NavCase{"end_is_exclusive", 3000, 0, -1, 4000, 2000},
        // Between two cues: next is the one after the position, previous the one before.
        NavCase{"gap", 3500, 0, -1, 4000, 2000},
        NavCase{"overlap_takes_first_in_list", 5200, 0, 3, 5000, 2000},
        NavCase{"last", 5800, 0, 4, 5000, 4000},
        NavCase{"past_the_end", 9000, 0, -1, std::nullopt, 5000},
        NavCase{"positive_delay_shows_later", 2300, 500, 1, 2000, std::nullopt},
        NavCase{"negative_delay_shows_earlier", 1600, -500, 2, 4000, 1000},
        NavCase{"negative_delay_before_first", 100, -300, -1, 1000, std::nullopt}),
    [](const ::testing::TestParamInfo<NavCase> &info) { return std::string(info.param.name); });

TEST(SentenceNavigationEmpty, noSentencesGiveNothing)
{
    EXPECT_FALSE(SentenceNavigation::current(QList<S>{}, 1000, 0));
    EXPECT_FALSE(SentenceNavigation::nextStart(QList<S>{}, kNone, 1000, 0));
    EXPECT_FALSE(SentenceNavigation::prevStart(QList<S>{}, kNone, 1000, 0));
}

TEST(SentenceNavigationClamp, seeksStayInsideTheMedium)
{
    struct Row { qint64 target, duration, expected; };
    // A duration of 0 sets no upper limit, so 12000 stays 12000, while a negative target still
    // becomes 0.
    for (const Row &r : {Row{-500, 10000, 0}, Row{-1, 0, 0}, Row{4000, 10000, 4000},
                         Row{12000, 10000, 10000}, Row{12000, 0, 12000}})
        EXPECT_EQ(SentenceNavigation::clampSeek(r.target, r.duration), r.expected)
            << r.target << " in " << r.duration;
}

} // namespace

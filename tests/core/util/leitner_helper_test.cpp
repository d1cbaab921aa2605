// When Leitner words become due: a fixed span from the last answer.
#include "core/models/leitner_review_type.h"
#include "core/util/leitner_helper.h"

#include <QByteArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr qint64 kHour = 3'600'000;
constexpr qint64 kDay = 24 * kHour;

// Runs the test body under another local time zone and restores the old one.
class LocalZone
{
public:
    explicit LocalZone(const char *zone) : _had(qEnvironmentVariableIsSet("TZ")), _old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (_had)
            qputenv("TZ", _old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool _had;
    QByteArray _old;
};

TEST(LeitnerHelper, DueMomentIsTheStepsSpanLessTwoHours)
{
    const QDateTime last(QDate(2026, 5, 4), QTime(10, 0), Qt::LocalTime);
    struct Case
    {
        int step;
        qint64 afterMs;
    };
    const Case cases[] = {
        {-1, -2 * kHour}, {0, -2 * kHour}, {1, kDay - 2 * kHour}, {2, 2 * kDay - 2 * kHour},
        {3, 4 * kDay - 2 * kHour}, {4, 8 * kDay - 2 * kHour}, {5, 16 * kDay - 2 * kHour},
        {6, 32 * kDay - 2 * kHour}, {7, 64 * kDay - 2 * kHour},
    };
    for (const Case &c : cases) {
        const QDateTime due = LeitnerHelper::getLeitnerWordEnableToReviewDate(last, c.step);
        EXPECT_EQ(last.msecsTo(due), c.afterMs) << "step " << c.step;
        // Strictly after: at the moment itself the word waits, a millisecond later it is due.
        EXPECT_FALSE(LeitnerHelper::isDue(last, c.step, due)) << "step " << c.step;
        EXPECT_TRUE(LeitnerHelper::isDue(last, c.step, due.addMSecs(1))) << "step " << c.step;
    }
}

TEST(LeitnerHelper, AnsweredAtTenIsDueJustAfterEightNextDay)
{
    const QDateTime answered(QDate(2026, 5, 4), QTime(10, 0), Qt::LocalTime);
    const QDateTime eight(QDate(2026, 5, 5), QTime(8, 0, 0, 0), Qt::LocalTime);
    EXPECT_FALSE(LeitnerHelper::isDue(answered, 1, eight));
    EXPECT_TRUE(LeitnerHelper::isDue(answered, 1, eight.addMSecs(1)));
    EXPECT_FALSE(LeitnerHelper::isDue(answered, 1, eight.addMSecs(-1)));
}

TEST(LeitnerHelper, DaylightSavingChangeKeepsTheFixedSpan)
{
    LocalZone berlin("Europe/Berlin");
    // The clocks go forward on the last Sunday of March (29 March 2026, 02:00 -> 03:00).
    const QDateTime answered(QDate(2026, 3, 28), QTime(10, 0), Qt::LocalTime);
    ASSERT_EQ(answered.offsetFromUtc(), 3600);
    const QDateTime due = LeitnerHelper::getLeitnerWordEnableToReviewDate(answered, 1);
    EXPECT_EQ(answered.msecsTo(due), 22 * kHour);
    // 22 hours of real time, which the wall clock shows as 09:00, not 08:00.
    EXPECT_EQ(due.toLocalTime().time(), QTime(9, 0));
    EXPECT_EQ(due.toLocalTime().offsetFromUtc(), 7200);
    const QDateTime eightThirty(QDate(2026, 3, 29), QTime(8, 30), Qt::LocalTime);
    EXPECT_FALSE(LeitnerHelper::isDue(answered, 1, eightThirty));
    EXPECT_TRUE(LeitnerHelper::isDue(answered, 1, QDateTime(QDate(2026, 3, 29), QTime(9, 0, 0, 1), Qt::LocalTime)));
}

// Many words at one moment go through DueTest, which asks the zone once per step instead of
// once per word: it must give what the single word's rule gives, at every edge, in a zone with
// a daylight-saving change, and for dates kept in UTC.
TEST(LeitnerHelper, DueTestAtOneMomentGivesTheSingleWordsRule)
{
    LocalZone berlin("Europe/Berlin");
    const auto local = [](int month, int day, QTime time) { return QDateTime(QDate(2026, month, day), time, Qt::LocalTime); };
    struct Case
    {
        const char *name;
        QDateTime last;
        int step;
        QDateTime now;
        bool due;
    };
    const QDateTime ten = local(5, 4, QTime(10, 0));
    const Case cases[] = {
        {"answered at ten: not yet at eight next day", ten, 1, local(5, 5, QTime(8, 0)), false},
        {"answered at ten: due a millisecond after eight", ten, 1, local(5, 5, QTime(8, 0, 0, 1)), true},
        {"answered at ten: not a millisecond before eight", ten, 1, local(5, 5, QTime(7, 59, 59, 999)), false},
        {"learned box: not at 32 days less 2 h", ten, 6, ten.addMSecs(32 * kDay - 2 * kHour), false},
        {"learned box: due just after", ten, 6, ten.addMSecs(32 * kDay - 2 * kHour + 1), true},
        {"learned box: far from due", ten, 6, ten.addDays(3), false},
        {"box 5: long past due", ten, 5, ten.addDays(40), true},
        {"step 0: due two hours early", ten, 0, ten.addMSecs(-2 * kHour + 1), true},
        {"step 7: not at 63 days", ten, 7, ten.addDays(63), false},
        {"across the spring change: not at 08:30", local(3, 28, QTime(10, 0)), 1, local(3, 29, QTime(8, 30)), false},
        {"across the spring change: due after 09:00", local(3, 28, QTime(10, 0)), 1, local(3, 29, QTime(9, 0, 0, 1)),
         true},
        {"across the autumn change: not at 07:00", local(10, 24, QTime(10, 0)), 1, local(10, 25, QTime(7, 0)), false},
        {"across the autumn change: due after 07:00", local(10, 24, QTime(10, 0)), 1,
         local(10, 25, QTime(7, 0, 0, 1)), true},
        {"kept in UTC: not at its edge", QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC), 2,
         QDateTime(QDate(2026, 5, 6), QTime(6, 0), Qt::UTC), false},
        {"kept in UTC: due after it", QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC), 2,
         QDateTime(QDate(2026, 5, 6), QTime(6, 0, 0, 1), Qt::UTC).toLocalTime(), true},
        {"no date: due at once", QDateTime(), 3, ten, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LeitnerHelper::isDue(c.last, c.step, c.now), c.due) << c.name;
        EXPECT_EQ(LeitnerHelper::DueTest(c.now).isDue(c.last, c.step), c.due) << c.name;
    }
    // One moment, many words: every hour of 40 days, in each box, as the single rule has them.
    const QDateTime now = local(4, 20, QTime(8, 0));
    const LeitnerHelper::DueTest due(now);
    int mismatches = 0, dueWords = 0;
    for (int hour = 0; hour < 40 * 24; ++hour)
        for (int step = 1; step <= 6; ++step) {
            const QDateTime last = now.addMSecs(-qint64(hour) * kHour);
            const bool expected = LeitnerHelper::isDue(last, step, now);
            mismatches += due.isDue(last, step) != expected;
            dueWords += expected;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(dueWords, 0);
}

TEST(LeitnerReviewType, ValuesTitlesAndTextForms)
{
    EXPECT_EQ(LeitnerReviewTypes::getByValue(0), LeitnerReviewType::ReviewLitner);
    EXPECT_EQ(LeitnerReviewTypes::getByValue(1), LeitnerReviewType::ReviewCategory);
    EXPECT_THROW(LeitnerReviewTypes::getByValue(2), std::exception);
    EXPECT_EQ(enumToString(LeitnerReviewType::ReviewLitner), QStringLiteral("LeitnerReviewType.ReviewLitner"));
    EXPECT_EQ(enumToString(LeitnerReviewType::ReviewCategory), QStringLiteral("LeitnerReviewType.ReviewCategory"));
    EXPECT_EQ(LeitnerReviewTypes::pageTitle(LeitnerReviewType::ReviewLitner), QStringLiteral("مرور جعبه لایتنر"));
    EXPECT_EQ(LeitnerReviewTypes::pageTitle(LeitnerReviewType::ReviewCategory),
              QStringLiteral("مرور لغات دسته بندی شده"));
}

} // namespace

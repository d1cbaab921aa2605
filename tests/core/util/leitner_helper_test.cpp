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

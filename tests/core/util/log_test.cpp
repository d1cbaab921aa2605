/*
 * Checks the text of a log entry: local time with six fraction digits, the level's colour escape,
 * two spaces, the message, a space and the reset escape. Times are passed in as microseconds built
 * by localMicros, so the results do not depend on the current time.
 */
#include "core/util/log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <ctime>

namespace {
// 2024-01-31 13:05:09.123456 local time, as microseconds since the epoch.
qint64 localMicros(int y, int mo, int d, int h, int mi, int s, int us)
{
    std::tm t{};
    // struct tm counts years from 1900 and months from 0, so January 2024 is 124 and 0.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // Lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return qint64(std::mktime(&t)) * 1000000 + us;
}
} // namespace

TEST(Log, LineIsStampEscapeTwoSpacesMessageSpaceReset)
{
    struct Case { const char *escape; };
    const qint64 at = localMicros(2024, 1, 31, 13, 5, 9, 123456);
    for (const char *escape : {Log::kInfo, Log::kDebug, Log::kError, Log::kSuccess}) {
        const QString line = Log::formatLine(QStringLiteral("hello"), escape, at);
        EXPECT_EQ(line, QStringLiteral("2024-01-31 13:05:09.123456") + QLatin1String(escape)
                            + QStringLiteral("  hello \033[0m"));
    }
}

TEST(Log, LevelColours)
{
    EXPECT_STREQ(Log::kInfo, "\033[34m");
    EXPECT_STREQ(Log::kDebug, "\033[38m");
    EXPECT_STREQ(Log::kError, "\033[31m");
    EXPECT_STREQ(Log::kSuccess, "\033[32m");
    EXPECT_STREQ(Log::kReset, "\033[0m");
}

TEST(Log, SixFractionDigitsKeepLeadingZeros)
{
    const qint64 at = localMicros(2024, 2, 3, 4, 5, 6, 42);
    EXPECT_EQ(Log::timeStamp(at), QStringLiteral("2024-02-03 04:05:06.000042"));
}

TEST(Log, SeveralLinesAreOneEntryWithEscapesAtTheEndsOnly)
{
    const QString line = Log::formatLine(QStringLiteral("first\nsecond"), Log::kError, localMicros(2024, 1, 1, 0, 0, 0, 0));
    EXPECT_TRUE(line.endsWith(QStringLiteral("  first\nsecond \033[0m")));
    // One escape opens the entry and one resets it; the line break adds none.
    EXPECT_EQ(line.count(QStringLiteral("\033[")), 2);
    EXPECT_EQ(line.count(QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2} "))), 1);
}

// A Leitner word's answer time is an instant: read back under another time zone
// it is the same moment, so its due moment does not move with the zone.
#include "local_store_fixture.h"

#include "core/util/leitner_helper.h"

#include <ctime>

namespace {

void setZone(const QByteArray &zone)
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

class LeitnerWordZone : public LocalStoreFixture
{
protected:
    void TearDown() override
    {
        setZone(hadZone ? oldZone : QByteArray());
        LocalStoreFixture::TearDown();
    }
    bool hadZone = qEnvironmentVariableIsSet("TZ");
    QByteArray oldZone = qgetenv("TZ");
};

TEST_F(LeitnerWordZone, WrittenInTehranReadInUtcIsTheSameInstant)
{
    setZone("Asia/Tehran");
    const QDateTime answered(QDate(2026, 6, 1), QTime(10, 0), Qt::LocalTime);
    ASSERT_EQ(answered.offsetFromUtc(), 3 * 3600 + 1800);
    // Taken now: a local date time reads its instant under the zone of the moment.
    const qint64 answeredMs = answered.toMSecsSinceEpoch();
    awaitFuture(leitner->insertOrUpdateAsync(1, LeitnerWord(0, 3, 2, QStringLiteral("run"), answered, 12)));
    const qint64 dueMs = LeitnerHelper::getLeitnerWordEnableToReviewDate(answered, 3).toMSecsSinceEpoch();

    setZone("UTC");
    reopen();
    const auto read = leitner->get(1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dateEnterStep.toMSecsSinceEpoch(), answeredMs);
    EXPECT_EQ(read->dateEnterStep.toLocalTime().time(), QTime(6, 30)) << "the wall clock of the new zone";
    EXPECT_EQ(LeitnerHelper::getLeitnerWordEnableToReviewDate(read->dateEnterStep, read->step).toMSecsSinceEpoch(),
              dueMs);
    EXPECT_EQ(read->step, 3);
    EXPECT_EQ(read->wrongCount, 2);
}

} // namespace

#include "core/util/leitner_helper.h"

#include <algorithm>
#include <iterator>

namespace LeitnerHelper {

namespace {
constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kEarlyMs = 7'200'000;
} // namespace

qint64 intervalDays(int step)
{
    if (step < 1)
        return 0;
    // Steps beyond the last box keep doubling; cap the shift so it stays defined.
    return qint64(1) << std::min(step - 1, 40);
}

QDateTime getLeitnerWordEnableToReviewDate(const QDateTime &lastReview, int step)
{
    // addMSecs moves the instant, not the wall-clock time.
    return lastReview.addMSecs(intervalDays(step) * kDayMs - kEarlyMs);
}

bool isDue(const QDateTime &lastReview, int step, const QDateTime &now)
{
    if (!lastReview.isValid())
        return true;
    return getLeitnerWordEnableToReviewDate(lastReview, step) < now;
}

namespace {
// A local date and time as milliseconds, read from the value itself, with no zone lookup.
qint64 localMs(const QDateTime &t)
{
    return t.date().toJulianDay() * kDayMs + t.time().msecsSinceStartOfDay();
}
} // namespace

DueTest::DueTest(const QDateTime &now) : _now(now), _nowMs(now.toMSecsSinceEpoch()) {}

const DueTest::Edge &DueTest::edgeOf(int step) const
{
    Edge &edge = _edges[std::clamp(step, 0, int(std::size(_edges)) - 1)];
    if (edge.known)
        return edge;
    edge.known = true;
    qint64 span = 0;
    if (__builtin_mul_overflow(intervalDays(step), kDayMs, &span) || __builtin_sub_overflow(_nowMs, span - kEarlyMs, &edge.instantMs)) {
        edge.never = true;
        return edge;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(edge.instantMs, Qt::LocalTime);
    if (!local.isValid())
        edge.never = true;
    else
        edge.localMs = localMs(local);
    return edge;
}

bool DueTest::isDue(const QDateTime &lastReview, int step) const
{
    if (!lastReview.isValid())
        return true;
    const Edge &edge = edgeOf(step);
    if (edge.never)
        return LeitnerHelper::isDue(lastReview, step, _now);
    if (lastReview.timeSpec() != Qt::LocalTime)
        return lastReview.toMSecsSinceEpoch() < edge.instantMs; // no zone to ask
    const qint64 local = localMs(lastReview);
    // A zone's offset moves by less than a day, so further from the edge the local times decide.
    if (local < edge.localMs - kDayMs)
        return true;
    if (local > edge.localMs + kDayMs)
        return false;
    return LeitnerHelper::isDue(lastReview, step, _now);
}

} // namespace LeitnerHelper

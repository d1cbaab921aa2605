#include "core/util/leitner_helper.h"

#include <algorithm>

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

} // namespace LeitnerHelper

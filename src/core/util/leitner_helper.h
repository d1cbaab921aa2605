#pragma once

#include <QDateTime>

// When Leitner words become due. The interval of a step is a fixed span of
// time from the last answer (1, 2, 4, ... days less 2 hours), never calendar
// days, so a daylight-saving change or a change of time zone moves no word.
namespace LeitnerHelper {

// The number of days of a step's interval: 2^(step-1) for step >= 1, else 0.
qint64 intervalDays(int step);

// The moment from which a word answered at `lastReview` in `step` is due.
QDateTime getLeitnerWordEnableToReviewDate(const QDateTime &lastReview, int step);

// Due strictly after its moment: at the moment itself the word is not yet due.
// A word without a valid date is due at once.
bool isDue(const QDateTime &lastReview, int step, const QDateTime &now);

} // namespace LeitnerHelper

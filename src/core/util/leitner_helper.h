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

// The same rule for many words at one moment. Turning a local date and time
// into an instant asks the system's zone each time, so each step's edge is
// turned into a local date and time once, and a word's local date and time is
// compared with it; only a word within a day of its edge (where a change of
// the zone's offset could tip it) goes through the instant as isDue does.
class DueTest
{
public:
    explicit DueTest(const QDateTime &now);
    bool isDue(const QDateTime &lastReview, int step) const;

private:
    struct Edge
    {
        bool known = false;
        bool never = false; // a span past the calendar's end
        qint64 instantMs = 0; // answered strictly before this instant: due
        qint64 localMs = 0; // the same edge as local date and time
    };
    const Edge &edgeOf(int step) const;

    QDateTime _now;
    qint64 _nowMs;
    mutable Edge _edges[42];
};

} // namespace LeitnerHelper

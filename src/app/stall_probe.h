#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <vector>

class QSocketNotifier;
class QTimer;

// Measures how long the UI thread goes without running its event loop: a timer every 5 ms, and
// the gaps between its ticks. Made only when VESK_STALL_PROBE is set, so it costs nothing
// otherwise. The gaps are gathered per step; a line "mark NAME" on standard input ends the step
// under way and begins the step NAME ("mark end" ends the last), and each ended step is written to
// standard error as
//   stall-probe step NAME: longest L ms, p99 P ms, ticks N
// The first step, "start", begins with the window's first frame. With VESK_STALL_PROBE_GAPS=N as
// well, every gap longer than N ms is written as it ends, with its CLOCK_MONOTONIC bounds, so a
// profile taken with the same clock (perf record -k CLOCK_MONOTONIC) can be read gap by gap:
//   stall-probe gap G ms in NAME, monotonic FROM to TO
class StallProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 5;

    // The probe when the variable asks for one; none otherwise.
    static StallProbe *createIfAsked(QObject *parent);

    explicit StallProbe(QObject *parent = nullptr);

    // Starts the first step (the window has shown its first frame).
    void begin();
    // Ends the step under way (written out) and begins `next` (none when empty).
    void mark(const QString &next);

private:
    void _tick();
    void _readInput();

    QTimer *_timer;
    QSocketNotifier *_input = nullptr;
    QByteArray _pending;
    QElapsedTimer _clock;
    qint64 _lastTickNs = 0;
    QString _step;
    std::vector<float> _gapsMs;
    int _reportOverMs = 0; // gaps longer than this are written one by one (0: none)
};

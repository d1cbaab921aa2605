/*
 * Records the time between timer ticks on the event loop and sums it up per step. _tick() stores
 * each gap, and mark(), called directly or from a line that _readInput() finds, prints the step's
 * figures and starts the next with an empty list. An empty _step means that no step is under way
 * and the timer is stopped.
 */
#include "app/stall_probe.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

StallProbe *StallProbe::createIfAsked(QObject *parent)
{
    if (qEnvironmentVariableIsEmpty("VESK_STALL_PROBE"))
        return nullptr;
    return new StallProbe(parent);
}

StallProbe::StallProbe(QObject *parent) : QObject(parent), _timer(new QTimer(this))
{
    _timer->setTimerType(Qt::PreciseTimer);
    _timer->setInterval(kTickMs);
    connect(_timer, &QTimer::timeout, this, &StallProbe::_tick);
    // Step marks come on standard input; it is read only when it has something, so the loop being
    // measured never waits on it.
    _input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(_input, &QSocketNotifier::activated, this, &StallProbe::_readInput);
    // Room for 16384 gaps, about 82 seconds of ticks at 5 ms, so that growing the vector seldom
    // disturbs the measured loop.
    _gapsMs.reserve(1 << 14);
    _reportOverMs = qEnvironmentVariableIntValue("VESK_STALL_PROBE_GAPS");
}

void StallProbe::begin()
{
    if (_timer->isActive())
        return;
    _clock.start();
    _lastTickNs = 0;
    _step = QStringLiteral("start");
    _timer->start();
}

void StallProbe::_tick()
{
    const qint64 now = _clock.nsecsElapsed();
    // An idle loop gives gaps near the 5 ms interval, not near 0; a 40 ms block shows as 40 ms or
    // more.
    const float gapMs = float(now - _lastTickNs) / 1e6f;
    _gapsMs.push_back(gapMs);
    if (_reportOverMs > 0 && gapMs > _reportOverMs) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const double endS = double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
        std::fprintf(stderr, "stall-probe gap %.1f ms in %s, monotonic %.6f to %.6f\n", double(gapMs),
                     qPrintable(_step), endS - double(gapMs) / 1e3, endS);
    }
    _lastTickNs = now;
}

void StallProbe::mark(const QString &next)
{
    if (!_step.isEmpty()) {
        // The gap still open counts as well: a step that ends inside a stall has seen it.
        _tick();
        std::vector<float> gaps;
        gaps.swap(_gapsMs);
        std::sort(gaps.begin(), gaps.end());
        const float longest = gaps.empty() ? 0.f : gaps.back();
        // With 200 sorted gaps this takes index 198, the second longest.
        const float p99 = gaps.empty() ? 0.f : gaps[std::min(gaps.size() - 1, size_t(double(gaps.size()) * 0.99))];
        std::fprintf(stderr, "stall-probe step %s: longest %.1f ms, p99 %.1f ms, ticks %zu\n", qPrintable(_step),
                     double(longest), double(p99), gaps.size());
        std::fflush(stderr);
        _gapsMs.reserve(1 << 14);
    }
    _step = next == QLatin1String("end") ? QString() : next;
    if (_step.isEmpty()) {
        _timer->stop();
    } else if (!_timer->isActive()) {
        // After "end" the clock starts afresh, so the pause between steps is not counted as a gap.
        _clock.start();
        _lastTickNs = 0;
        _timer->start();
    }
}

void StallProbe::_readInput()
{
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0)
        _pending.append(buffer, n);
    else if (n == 0 || errno != EINTR)
        _input->setEnabled(false); // standard input closed
    // One read may hold several lines or part of one; the unfinished rest stays in _pending for
    // the next.
    for (qsizetype at; (at = _pending.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(_pending.left(at)).trimmed();
        _pending.remove(0, at + 1);
        if (line.startsWith(QLatin1String("mark ")))
            mark(line.mid(5).trimmed());
    }
}

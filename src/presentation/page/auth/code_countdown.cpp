/*
 * Counts a code page's wait down on a one-second timer and reports each change through the one
 * signal its three properties share.
 */
#include "presentation/page/auth/code_countdown.h"

#include "presentation/page/auth/auth_forms.h"

CodeCountdown::CodeCountdown(QObject *parent) : QObject(parent)
{
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &CodeCountdown::tick);
}

QString CodeCountdown::text() const { return AuthForms::countdownText(_remaining); }

void CodeCountdown::start()
{
    _remaining = kLength;
    _timer.start();
    emit remainingSecondsChanged();
}

void CodeCountdown::stop()
{
    _timer.stop();
    emit remainingSecondsChanged();
}

void CodeCountdown::tick()
{
    // The tick that reaches 0 leaves the timer running; the next one, the 241st after start(),
    // stops it.
    if (_remaining > 0)
        --_remaining;
    else
        _timer.stop();
    emit remainingSecondsChanged();
}

void CodeCountdown::setRemainingForTest(int seconds)
{
    _remaining = qMax(0, seconds);
    emit remainingSecondsChanged();
}

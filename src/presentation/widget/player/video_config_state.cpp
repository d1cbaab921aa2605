/*
 * Changes the delay and words it for display, so 1500 reads "1.5 s".
 */
#include "video_config_state.h"

void VideoConfigState::setDelay(int ms)
{
    if (_delay == ms)
        return;
    _delay = ms;
    emit delayChanged();
}

QString VideoConfigState::delayText() const
{
    return QString::number(_delay / 1000.0, 'f', 1) + QStringLiteral(" s");
}

void VideoConfigState::increase()
{
    // Set first, so receivers of delayChange already read the new value.
    setDelay(_delay + 500);
    emit delayChange(true);
}

void VideoConfigState::decrease()
{
    setDelay(_delay - 500);
    emit delayChange(false);
}

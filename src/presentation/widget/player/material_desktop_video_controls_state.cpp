/*
 * Decides when the control bar is mounted and visible, and supplies its time, volume and position
 * arithmetic. Pointer events lead to _show() or _hide(), with a single-shot timer hiding the bar
 * after inactivity. Hiding clears only the visible flag; the view must call onFadeFinished()
 * before the bar is unmounted. The mute button's state is separate and returns volumes for its
 * caller to apply.
 */
#include "material_desktop_video_controls_state.h"

#include <algorithm>

MaterialDesktopVideoControlsState::MaterialDesktopVideoControlsState(QObject *parent) : QObject(parent)
{
    _hideTimer.setSingleShot(true);
    _hideTimer.setInterval(3000);
    connect(&_hideTimer, &QTimer::timeout, this, [this] {
        if (_visible)
            _hide();
    });
}

void MaterialDesktopVideoControlsState::setHideDelayMs(int ms)
{
    if (ms == _hideTimer.interval())
        return;
    _hideTimer.setInterval(ms);
    emit hideDelayMsChanged();
}

void MaterialDesktopVideoControlsState::setHasBottomButtons(bool value)
{
    if (value == _hasBottomButtons)
        return;
    _hasBottomButtons = value;
    emit hasBottomButtonsChanged();
    // subtitleShift depends on this flag but notifies through visibleChanged, so bindings to it
    // would go stale without this signal.
    emit visibleChanged();
}

void MaterialDesktopVideoControlsState::_show()
{
    // Mounting comes first, so the content exists by the time visibleChanged announces it.
    if (!_mount) {
        _mount = true;
        emit mountChanged();
    }
    if (!_visible) {
        _visible = true;
        emit visibleChanged();
        emit visibilityChanged(true);
    }
    // Starting a running timer restarts it, so the delay counts from the latest movement.
    _hideTimer.start();
}

void MaterialDesktopVideoControlsState::_hide()
{
    _hideTimer.stop();
    if (!_visible)
        return;
    _visible = false;
    emit visibleChanged();
    emit visibilityChanged(false);
}

void MaterialDesktopVideoControlsState::onEnter() { _show(); }
void MaterialDesktopVideoControlsState::onHover() { _show(); }
void MaterialDesktopVideoControlsState::onExit() { _hide(); }

void MaterialDesktopVideoControlsState::onFadeFinished()
{
    // If the bar was shown again during the fade, it must stay mounted.
    if (!_visible && _mount) {
        _mount = false;
        emit mountChanged();
    }
}

// Holds off the automatic hide during a drag; onSeekEnd() starts a full delay again.
void MaterialDesktopVideoControlsState::onSeekStart() { _hideTimer.stop(); }

void MaterialDesktopVideoControlsState::onSeekEnd()
{
    if (_visible)
        _hideTimer.start();
}

void MaterialDesktopVideoControlsState::toggleShowingControlsState()
{
    if (_visible)
        onExit();
    else
        onEnter();
}

// The duration picks the format, so position and total keep the same width. At 3725000 ms of
// 7200000, t is 3725 and the result is "01:02:05". The leading field does not wrap in the two
// shorter formats: a full hour reads "60:00".
QString MaterialDesktopVideoControlsState::formatTime(qint64 timeMs, qint64 durationMs)
{
    const qint64 t = std::max<qint64>(0, timeMs) / 1000;
    const qint64 s = t % 60, m = (t / 60) % 60, h = (t / 3600) % 24, d = t / 86400;
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    if (durationMs <= 3600000LL)
        return two(t / 60) + QLatin1Char(':') + two(s);
    if (durationMs <= 86400000LL)
        return two(t / 3600) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    return QString::number(d).rightJustified(3, QLatin1Char('0')) + QLatin1Char(':') + two(h)
           + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QString MaterialDesktopVideoControlsState::positionText(qint64 positionMs, qint64 durationMs)
{
    return formatTime(positionMs, durationMs) + QStringLiteral(" / ") + formatTime(durationMs, durationMs);
}

double MaterialDesktopVideoControlsState::stepVolume(double volume, int delta)
{
    return std::clamp(volume + delta, 0.0, 100.0);
}

double MaterialDesktopVideoControlsState::wheelVolume(double volume, int angleDeltaY)
{
    if (angleDeltaY == 0)
        return volume;
    // Only the sign counts, so a turn of 120 and one of 240 both add 5.
    return stepVolume(volume, angleDeltaY > 0 ? 5 : -5);
}

double MaterialDesktopVideoControlsState::fraction(double x, double width)
{
    if (width <= 0)
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

double MaterialDesktopVideoControlsState::ratio(qint64 part, qint64 whole)
{
    if (part <= 0 || whole <= 0)
        return 0;
    // Converting before dividing keeps the fraction; integer division would give 0 until the end.
    return std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0);
}

// Pressing at 40 stores 40 and returns 0; the next press returns 40, whatever volume is passed in.
double MaterialDesktopVolumeButtonState::press(double volume)
{
    if (_muted) {
        _muted = false;
        emit mutedChanged();
        return _volumeBeforeMute;
    }
    if (volume != 0) {
        _volumeBeforeMute = volume;
        _muted = true;
        emit mutedChanged();
        return 0;
    }
    _volumeBeforeMute = 100;
    return 100;
}

void MaterialDesktopVolumeButtonState::sliderMoved()
{
    if (_muted) {
        _muted = false;
        emit mutedChanged();
    }
}

QString MaterialDesktopVolumeButtonState::iconFor(double volume)
{
    if (volume <= 0)
        return QStringLiteral("volume_off");
    return volume < 50 ? QStringLiteral("volume_down") : QStringLiteral("volume_up");
}

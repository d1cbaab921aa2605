/*
 * Sorts counted taps into single and double clicks, with one timer holding back each first tap.
 */
#include "widget/player/picture_taps.h"

#include <QGuiApplication>
#include <QStyleHints>

PictureTaps::PictureTaps(QObject *parent) : QObject(parent)
{
    _wait.setSingleShot(true);
    _wait.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // A single-shot timer is already inactive here, so pending reads false when pendingChanged
    // goes out.
    connect(&_wait, &QTimer::timeout, this, [this] {
        _singleDone = true;
        emit pendingChanged();
        emit singleTap();
    });
}

void PictureTaps::setInterval(int ms)
{
    if (ms == _wait.interval())
        return;
    _wait.setInterval(ms);
    emit intervalChanged();
}

void PictureTaps::tap(int tapCount)
{
    if (tapCount % 2 == 1) {
        _singleDone = false;
        const bool was = _wait.isActive();
        _wait.start();
        if (!was)
            emit pendingChanged();
        return;
    }
    // The timer ran out before this second tap was seen, so singleTap goes out again ahead of
    // doubleTap.
    if (_singleDone) {
        _singleDone = false;
        emit singleTap();
    }
    cancel();
    emit doubleTap();
}

void PictureTaps::cancel()
{
    _singleDone = false;
    if (!_wait.isActive())
        return;
    _wait.stop();
    emit pendingChanged();
}

#pragma once

#include "widget/player/mpv_player.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The control bar's own keyboard map, used when its owner gives it none: media
// keys, space, J / I (10 s), the arrows (2 s, volume by 5), F and Escape. A
// plain key matches only without Ctrl, Shift, Alt and Meta; J, I and F are also
// found by their physical key under a non-Latin layout.
class ControlBarKeyMap : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)

public:
    enum class Action {
        None,
        Play,
        Pause,
        PlayOrPause,
        Next,
        Previous,
        SeekBack10,
        SeekForward10,
        SeekBack2,
        SeekForward2,
        VolumeUp,
        VolumeDown,
        ToggleFullScreen,
        LeaveFullScreen,
    };
    Q_ENUM(Action)

    using QObject::QObject;

    MpvPlayer *player() const { return _player; }
    void setPlayer(MpvPlayer *player);
    bool fullScreen() const { return _fullScreen; }
    void setFullScreen(bool value);

    static Action actionFor(int key, int modifiers, quint32 nativeScanCode = 0);
    // Runs the mapped action; true when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers, quint32 nativeScanCode = 0);

signals:
    void playerChanged();
    void fullScreenChanged();
    void toggleFullScreenRequested();

private:
    QPointer<MpvPlayer> _player;
    bool _fullScreen = false;
};

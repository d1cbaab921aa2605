#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "widget/player/mpv_player.h"

// The player's keyboard map. Keys repeat while held; a plain key matches only
// without Ctrl, Shift, Alt and Meta. Letter and bracket keys are also found by
// their native scan code, so they work under a non-Latin keyboard layout.
class PlayerShortcuts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // Whether the video view is shown in its own full-screen page.
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    // The delay keys do something only when the screen gives delay actions.
    Q_PROPERTY(bool englishDelayEnabled MEMBER _englishDelayEnabled NOTIFY delayEnabledChanged)
    Q_PROPERTY(bool nativeDelayEnabled MEMBER _nativeDelayEnabled NOTIFY delayEnabledChanged)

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
        SeekBack7,
        SeekForward7,
        VolumeUp,
        VolumeDown,
        LeaveFullScreen,
        EnglishDelayDown,
        EnglishDelayUp,
        NativeDelayDown,
        NativeDelayUp,
    };
    Q_ENUM(Action)

    using QObject::QObject;

    MpvPlayer *player() const { return _player; }
    void setPlayer(MpvPlayer *player);
    bool fullScreen() const { return _fullScreen; }
    void setFullScreen(bool value);

    // The action a key press maps to (before checking what is enabled).
    static Action actionFor(int key, int modifiers, quint32 nativeScanCode);
    // Runs the mapped action; true when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers, quint32 nativeScanCode = 0, bool autoRepeat = false);

signals:
    void playerChanged();
    void fullScreenChanged();
    void delayEnabledChanged();
    void englishSubtitleDelay(bool increase);
    void nativeSubtitleDelay(bool increase);
    void leaveFullScreenRequested();

private:
    QPointer<MpvPlayer> _player;
    bool _fullScreen = false;
    bool _englishDelayEnabled = false;
    bool _nativeDelayEnabled = false;
};

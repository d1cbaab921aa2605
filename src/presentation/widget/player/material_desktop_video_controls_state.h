#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// State of the desktop control bar: shown while the pointer moves over the
// video, hidden 3 s after the last movement (then unmounted when the 150 ms
// fade ends) and the helpers its parts share.
class MaterialDesktopVideoControlsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool mount READ mount NOTIFY mountChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(int hideDelayMs READ hideDelayMs WRITE setHideDelayMs NOTIFY hideDelayMsChanged)
    // How far the subtitles rise while the bar shows: the bottom row's margins plus 56.
    Q_PROPERTY(int subtitleShift READ subtitleShift NOTIFY visibleChanged)
    Q_PROPERTY(bool hasBottomButtons READ hasBottomButtons WRITE setHasBottomButtons NOTIFY hasBottomButtonsChanged)

public:
    static constexpr int kFadeMs = 150;
    static constexpr int kButtonRowHeight = 56;

    explicit MaterialDesktopVideoControlsState(QObject *parent = nullptr);

    bool mount() const { return _mount; }
    bool isVisible() const { return _visible; }
    int hideDelayMs() const { return _hideTimer.interval(); }
    void setHideDelayMs(int ms);
    int subtitleShift() const { return _visible && _hasBottomButtons ? kButtonRowHeight : 0; }
    bool hasBottomButtons() const { return _hasBottomButtons; }
    void setHasBottomButtons(bool value);
    bool hideTimerActive() const { return _hideTimer.isActive(); }

    Q_INVOKABLE void onEnter();
    Q_INVOKABLE void onHover();
    Q_INVOKABLE void onExit();
    Q_INVOKABLE void onFadeFinished();
    Q_INVOKABLE void onSeekStart();
    Q_INVOKABLE void onSeekEnd();
    Q_INVOKABLE void toggleShowingControlsState();

    // "MM:SS" up to an hour of duration, "HH:MM:SS" up to a day, "DDD:HH:MM:SS" beyond.
    Q_INVOKABLE static QString formatTime(qint64 timeMs, qint64 durationMs);
    Q_INVOKABLE static QString positionText(qint64 positionMs, qint64 durationMs);
    Q_INVOKABLE static double stepVolume(double volume, int delta);
    // The volume after a wheel event: 5 up or down by the sign of its vertical
    // turn; a sideways turn or a touchpad's end-of-scroll (no vertical turn) keeps it.
    Q_INVOKABLE static double wheelVolume(double volume, int angleDeltaY);
    // Part of the bar a pointer at x covers, held within 0..1.
    Q_INVOKABLE static double fraction(double x, double width);
    // position / duration in whole milliseconds, 0 when either is 0, held within 0..1.
    Q_INVOKABLE static double ratio(qint64 part, qint64 whole);

signals:
    void mountChanged();
    void visibleChanged();
    void hideDelayMsChanged();
    void hasBottomButtonsChanged();
    // The owner's visibility callback: true when the bar shows, false when it hides.
    void visibilityChanged(bool visible);

private:
    void _show();
    void _hide();

    QTimer _hideTimer;
    bool _mount = false;
    bool _visible = false;
    bool _hasBottomButtons = true;
};

// The mute button: mutes remembering the volume, restores it, or sets 100
// when pressed at volume 0 without having muted.
class MaterialDesktopVolumeButtonState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)

public:
    using QObject::QObject;
    bool muted() const { return _muted; }
    // The volume to set after a press at the given volume.
    Q_INVOKABLE double press(double volume);
    // A drag on the slider clears the muted state.
    Q_INVOKABLE void sliderMoved();
    Q_INVOKABLE static QString iconFor(double volume);

signals:
    void mutedChanged();

private:
    bool _muted = false;
    double _volumeBeforeMute = 0;
};

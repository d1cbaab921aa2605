#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "widget/player/mpv_player.h"

// The playback side of the video view: owns one MpvPlayer at a time, opens
// one address, reports what the player does and offers the screen its
// playback operations. Only one player lives at a time: a new address, a
// failed open or dispose() releases the current one with all its connections.
class VideoPlayerWidgetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool videoLoaded READ videoLoaded NOTIFY videoLoadedChanged)
    // Addresses are local files the learner chose (the local-file player) rather
    // than network streams (the catalogue player).
    Q_PROPERTY(bool localFile READ localFile WRITE setLocalFile NOTIFY localFileChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio WRITE setAspectRatio NOTIFY aspectRatioChanged)

public:
    explicit VideoPlayerWidgetState(QObject *parent = nullptr);
    ~VideoPlayerWidgetState() override;

    MpvPlayer *player() const { return _player; }
    bool videoLoaded() const { return _videoLoaded; }
    bool localFile() const { return _localFile; }
    void setLocalFile(bool value);
    double aspectRatio() const { return _aspectRatio; }
    Q_INVOKABLE void setAspectRatio(double value);

    // Handed to every player made here (see MpvPlayer::setTlsCaFile).
    void setTlsCaFile(const QString &path) { _tlsCaFile = path; }
    Q_INVOKABLE void initializeVideoPlayer(const QString &address);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void playerSeekTo(qint64 ms);
    Q_INVOKABLE void playerBackward();
    Q_INVOKABLE void playerForward();
    // Accepts 1..29 tenths of the normal speed; anything else is ignored.
    Q_INVOKABLE bool setSpeed(int tenths);
    Q_INVOKABLE void dispose();

signals:
    void playerChanged();
    void videoLoadedChanged();
    void localFileChanged();
    void aspectRatioChanged();
    void changeVideoInitializeState(bool initialized);
    void changeVideoPlayingState(bool playing);
    void changeVideoPosition(qint64 position);
    void changeVideoAspectRatio(double aspectRatio);
    void volumeChange(int volume);
    void changeVideoPlaySpeed(int tenths);
    void videoOpenFailed(const QString &reason);

private:
    void loadVideo(const QString &address);
    void _releasePlayer();

    QPointer<MpvPlayer> _player;
    bool _videoLoaded = false;
    bool _localFile = false;
    double _aspectRatio = 16.0 / 9.0;
    QString _tlsCaFile;
};

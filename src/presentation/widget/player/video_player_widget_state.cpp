/*
 * Owns one MpvPlayer at a time and passes its signals on to the screen. initializeVideoPlayer()
 * drops the earlier player, makes a new one and hands it to loadVideo(), which subscribes to the
 * outcome and then opens the address. Position, volume and playing state are forwarded only once
 * the player has opened. Every way out, whether failure, dispose() or destruction, goes through
 * _releasePlayer().
 */
#include "video_player_widget_state.h"

#include <QDebug>

VideoPlayerWidgetState::VideoPlayerWidgetState(QObject *parent) : QObject(parent)
{
    qDebug() << "VideoPlayerWidgetState initState.";
}

VideoPlayerWidgetState::~VideoPlayerWidgetState()
{
    _releasePlayer();
}

void VideoPlayerWidgetState::setLocalFile(bool value)
{
    if (_localFile == value)
        return;
    _localFile = value;
    emit localFileChanged();
}

void VideoPlayerWidgetState::setAspectRatio(double value)
{
    if (value <= 0 || qFuzzyCompare(_aspectRatio, value))
        return;
    _aspectRatio = value;
    emit aspectRatioChanged();
}

void VideoPlayerWidgetState::_releasePlayer()
{
    if (!_player)
        return;
    MpvPlayer *old = _player;
    // Cut off before release(), so nothing the old player still emits reaches this object. _player
    // is cleared before playerChanged, so listeners find no player.
    disconnect(old, nullptr, this, nullptr);
    _player = nullptr;
    old->release();
    // Deferred because this can run inside the player's own openFailed signal, where deleting it
    // at once would destroy the sender.
    old->deleteLater();
    emit playerChanged();
}

void VideoPlayerWidgetState::initializeVideoPlayer(const QString &address)
{
    // Any earlier player goes first, also one still opening or one that failed.
    _releasePlayer();
    auto *player = new MpvPlayer(this);
    player->setTlsCaFile(_tlsCaFile);
    _player = player;
    emit playerChanged();
    // A new player plays at the normal speed, and the panel says so.
    emit changeVideoPlaySpeed(10);
    if (!player->isReady()) {
        // The reason is copied before the player is given up.
        const QString reason = player->errorString();
        _releasePlayer();
        emit videoOpenFailed(reason);
        return;
    }
    qDebug() << "The initialization is complete.";
    loadVideo(address);
}

void VideoPlayerWidgetState::loadVideo(const QString &address)
{
    // Expects _player to be set, as initializeVideoPlayer() does just before the call.
    MpvPlayer *player = _player;
    connect(player, &MpvPlayer::opened, this, [this, player] {
        emit changeVideoInitializeState(true);
        connect(player, &MpvPlayer::playingChanged, this, &VideoPlayerWidgetState::changeVideoPlayingState);
        connect(player, &MpvPlayer::positionChanged, this, &VideoPlayerWidgetState::changeVideoPosition);
        connect(player, &MpvPlayer::aspectRatioChanged, this, [this](double aspect) {
            // A ratio that is zero or negative goes out as 1.0.
            emit changeVideoAspectRatio(aspect > 0 ? aspect : 1.0);
        });
        connect(player, &MpvPlayer::volumeChanged, this,
                [this](double volume) { emit volumeChange(static_cast<int>(volume)); });
        player->disableSubtitleTrack();
        // Playback started with the opening, before these subscriptions.
        emit changeVideoPlayingState(player->isPlaying());
        emit changeVideoInitializeState(true);
        if (!_videoLoaded) {
            _videoLoaded = true;
            emit videoLoadedChanged();
        }
    });
    connect(player, &MpvPlayer::openFailed, this, [this, player](const QString &reason) {
        if (_player == player)
            _releasePlayer();
        emit videoOpenFailed(reason);
    });
    // Opened last, so that neither outcome can be signalled before its handler is connected.
    player->open(address, _localFile);
}

void VideoPlayerWidgetState::play()
{
    if (_player)
        _player->play();
}

void VideoPlayerWidgetState::pause()
{
    if (_player)
        _player->pause();
}

void VideoPlayerWidgetState::playPause()
{
    qDebug() << "playPause clicked";
    if (_player)
        _player->playOrPause();
}

void VideoPlayerWidgetState::playerSeekTo(qint64 ms)
{
    if (!_player)
        return;
    // Read before the seek: a playing film is told to play on afterwards, a paused one stays
    // paused.
    const bool wasPlaying = _player->isPlaying();
    _player->seekTo(ms);
    if (wasPlaying)
        _player->play();
    emit changeVideoPosition(_player->position());
}

void VideoPlayerWidgetState::playerBackward()
{
    if (!_player)
        return;
    const qint64 p = _player->position();
    // Stops at the start: 3000 goes to 0, 12000 to 7000.
    playerSeekTo(p < 5000 ? 0 : p - 5000);
}

void VideoPlayerWidgetState::playerForward()
{
    if (!_player)
        return;
    const qint64 p = _player->position();
    const qint64 d = _player->duration();
    qDebug().nospace() << "position " << p << " , duration " << d;
    // Stops at the end: with a duration of 60000, 57000 is past 55000 and goes to 60000. With a
    // duration of 0 it seeks to 0.
    playerSeekTo(p <= d - 5000 ? p + 5000 : d);
}

bool VideoPlayerWidgetState::setSpeed(int tenths)
{
    // Takes 1 to 29 tenths, so 15 sets a rate of 1.5 and 30 is refused.
    if (tenths <= 0 || tenths >= 30 || !_player)
        return false;
    _player->setRate(tenths / 10.0);
    emit changeVideoPlaySpeed(tenths);
    return true;
}

void VideoPlayerWidgetState::dispose()
{
    _releasePlayer();
}

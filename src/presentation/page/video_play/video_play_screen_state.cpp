/*
 * Turns the screen's actions into calls on one libmpv player and feeds the player's position back
 * to the view model. A media file goes through initializeVideoPlayer(), which replaces the player,
 * waits until it is ready and opens the file in _loadVideo(); a subtitle file is read by the view
 * model instead. Position reports, finished seeks, delay changes and subtitle loads all end in
 * _videoPlayerListener(), which refreshes the current sentences. _player names the player in
 * charge: delayed callbacks compare their own player with it and drop out when it has been
 * replaced.
 */
#include "page/video_play/video_play_screen_state.h"

#include "core/navigation/app_link_source.h"
#include "core/util/dialog_helper.h"
#include "core/util/file_type_checker.h"
#include "core/util/log.h"
#include "presentation/base/handed_over_files.h"
#include "page/video_play/sentence_navigation.h"
#include "page/video_play/wake_lock.h"
#include "widget/player/mpv_player.h"
#include "widget/player/player_window.h"

#include <QDebug>
#include <QFileInfo>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// The checks go by name; a file URL is checked by its local path.
QString localName(const QString &name)
{
    const QUrl url(name);
    return url.isLocalFile() ? url.toLocalFile() : name;
}

} // namespace

VideoPlayScreenState::VideoPlayScreenState(QQuickItem *parent)
    : ScreenState(parent)
    , _playerWindow(new PlayerWindow(this))
    , _wakeLock(new WakeLock(this))
{
    setViewModelType(QStringLiteral("VideoPlayViewModel"));
    connect(_playerWindow, &PlayerWindow::windowEvent, this, &VideoPlayScreenState::onWindowEvent);
    // Full screen may be left from outside the player (Escape, the title bar).
    connect(_playerWindow, &PlayerWindow::fullScreenChanged, this, [this] {
        emit fullScreenChanged();
        // The stretched ratio depends on the size of the screen area, so it is worked out again
        // after the change.
        initDisplayVideoAspectRatio();
    });
}

VideoPlayScreenState::~VideoPlayScreenState()
{
    // The subscription goes first, so no link can start a new player during teardown.
    // _releasePlayer() still uses _wakeLock, which is a child object and is deleted only after
    // this body has run.
    disconnect(_linkSubscription);
    _releasePlayer();
}

VideoPlayViewModel *VideoPlayScreenState::playViewModel() const
{
    // Null while no view model is set or when it has another type, which is why the callers check
    // the result.
    return qobject_cast<VideoPlayViewModel *>(viewModel());
}

void VideoPlayScreenState::componentComplete()
{
    ScreenState::componentComplete();
    // Every file handed to the application while this page is on top (or the
    // screen stands alone); the base screen still handles the application's
    // own links. Those that come before the first frame wait behind the ones
    // this player was opened for.
    disconnect(_linkSubscription);
    _linkSubscription = connect(&AppLinkSource::instance(), &AppLinkSource::linkReceived, this,
                                [this](const QString &link) {
                                    // A covered screen drops the link altogether; it is not queued
                                    // for later.
                                    if (isCovered())
                                        return;
                                    if (_started)
                                        onIncomingLink(link);
                                    else
                                        _waiting.append(link);
                                });
    // After the first frame: the voice, then the files handed to the application.
    QTimer::singleShot(0, this, &VideoPlayScreenState::_start);
}

void VideoPlayScreenState::onAppLink(const QString &link)
{
    // Files come through the page's own subscription.
    if (AppLinkSource::isSchemeLink(link))
        ScreenState::onAppLink(link);
}

void VideoPlayScreenState::onLeftTop()
{
    if (_player && _player->isPlaying())
        Log::i(QStringLiteral("The local-file player is no longer on top: its film pauses"));
    // The pause is asked for whether or not the film plays; only the log line depends on it.
    // Without a player this does nothing.
    playerPause();
}

void VideoPlayScreenState::_start()
{
    // The view model is initialised before the files are opened, because opening one already calls
    // into it.
    if (auto *vm = playViewModel())
        vm->init();
    _getApplinks();
}

void VideoPlayScreenState::_getApplinks()
{
    // Every file handed to the application: the one it was started with (or
    // this player was opened for), then every one a later launch forwards.
    qDebug() << "app link initialed";
    AppLinkSource &links = AppLinkSource::instance();
    // Set before the lists are drained: from here on the subscription opens a link directly and no
    // longer adds it to _waiting.
    _started = true;
    // The application's own argument is opened once, by the first player.
    QStringList files{links.takeInitialLink()};
    files += links.takePendingFiles();
    // The exchange empties the queue as it reads it, so no waiting file is opened twice. The order
    // matters, since each media file replaces the player: with a.mkv, b.srt, c.mkv the film left
    // open is c.mkv, and b.srt has raised its question.
    files += std::exchange(_waiting, {});
    for (const QString &file : files)
        if (!file.isEmpty())
            onIncomingLink(file);
}

void VideoPlayScreenState::itemChange(ItemChange change, const ItemChangeData &value)
{
    ScreenState::itemChange(change, value);
    // The window is known only once the item is in a scene, and value.window is null when the item
    // leaves it, so the helper is told of both changes.
    if (change == ItemSceneChange)
        _playerWindow->setWindow(value.window);
}

void VideoPlayScreenState::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    ScreenState::geometryChange(newGeometry, oldGeometry);
    // A mere move leaves the ratio as it is, so only a new size is passed on, by the same path as
    // the window's own events.
    if (newGeometry.size() != oldGeometry.size())
        onWindowEvent(QStringLiteral("resized"));
}

bool VideoPlayScreenState::isMediaFile(const QString &path)
{
    return isVideoOrAudio(localName(path));
}

bool VideoPlayScreenState::isSubtitleFile(const QString &path)
{
    return isSubtitle(localName(path));
}

void VideoPlayScreenState::onIncomingLink(const QString &uriText)
{
    // A link of the application's own scheme is no file: the screen base opens it.
    if (AppLinkSource::isSchemeLink(uriText))
        return;
    qDebug().noquote() << "app link detected 2 " << uriText;
    qDebug().noquote() << "selectef file mimy type : " << mimeTypeOf(localName(uriText));
    // A local path becomes a file URL; a text that already is one is kept.
    const QUrl asUrl(uriText);
    const QString path = asUrl.isLocalFile() ? asUrl.toString()
                                             : QUrl::fromLocalFile(QFileInfo(uriText).absoluteFilePath()).toString();
    if (isVideoOrAudio(localName(uriText)))
        initializeVideoPlayer(path, true);
    else if (isSubtitle(localName(uriText)))
        _askSubtitleRole(path);
    else
        HandedOverFiles::tellNotSupported();
}

void VideoPlayScreenState::_askSubtitleRole(const QString &path)
{
    // The answer may come after the screen is gone, so the handlers hold a guarded pointer and
    // test it before use.
    QPointer<VideoPlayScreenState> self(this);
    DialogHelper::showQuestion([] {},
                               [self, path] {
                                   if (self)
                                       self->openEnglishSubtitle(path, true);
                               },
                               [self, path] {
                                   if (self)
                                       self->openNativeSubtitle(path, true);
                               });
}

void VideoPlayScreenState::_releasePlayer()
{
    if (!_player)
        return;
    MpvPlayer *old = _player;
    // Cleared before the old player is stopped, so whatever pause() or release() sets off finds no
    // current player. Callers emit playerChanged themselves once _player has its final value.
    _player = nullptr;
    // With the connections cut, the old player's last playingChanged no longer arrives; the wake
    // lock and _isPlaying are therefore reset by hand below.
    disconnect(old, nullptr, this, nullptr);
    old->pause();
    old->release();
    // Deletion waits for the event loop because this can run inside one of the player's own
    // signals, as when openFailed leads here through _openFailed().
    old->deleteLater();
    _wakeLock->setActive(false);
    if (_isPlaying) {
        _isPlaying = false;
        emit isPlayingChanged();
    }
}

void VideoPlayScreenState::initializeVideoPlayer(const QString &path, bool isUriEncoded)
{
    // The old player is stopped before the new one exists, so two films never sound together.
    _releasePlayer();
    auto *player = new MpvPlayer(this);
    _player = player;
    // A new player plays at the normal speed, and the panel says so.
    if (_playSpeed != 10) {
        // The speed is counted in tenths: 10 is 1.0.
        _playSpeed = 10;
        emit playSpeedChanged();
    }
    if (player->isReady()) {
        qDebug() << "The initialization is complete.";
        _loadVideo(path, isUriEncoded);
    } else {
        // The path is captured by value because the signal can come long after this call returns.
        // By then another file may have replaced the player, and the first check drops this load.
        connect(player, &MpvPlayer::readyChanged, this, [this, player, path, isUriEncoded] {
            if (player != _player || !player->isReady())
                return;
            qDebug() << "The initialization is complete.";
            _loadVideo(path, isUriEncoded);
        });
    }
    emit playerChanged();
}

void VideoPlayScreenState::_loadVideo(const QString &path, bool isUriEncoded)
{
    MpvPlayer *player = _player;
    if (auto *vm = playViewModel())
        vm->onVideoFileSelect(path);
    // The video item attaches its output when it takes the player; opening waits
    // for its render context.
    player->attachVideoOutput(QStringLiteral("auto"));
    const QString address = isUriEncoded ? path : QUrl::fromLocalFile(path).toString();
    // The handlers are connected before open() is called, so no early report is missed. This one
    // fires once per load.
    connect(player, &MpvPlayer::opened, this, [this, player] {
        if (player != _player)
            return;
        if (auto *vm = playViewModel())
            vm->videoPlayerInitialized();
        // The lines on screen come from subtitle files read by the view model, so the film's own
        // track is turned off.
        player->disableSubtitleTrack();
        // Opened under another page: the film waits there, paused.
        if (isCovered())
            player->pause();
        _videoPlayerListener();
    }, Qt::SingleShotConnection);
    connect(player, &MpvPlayer::openFailed, this,
            [this, player](const QString &reason) { _openFailed(player, reason); });
    // _isPlaying and the wake lock follow what the player reports, not what was asked of it;
    // playerPlayPause() and playerPause() leave both alone. No check against _player is needed, as
    // _releasePlayer() cuts this connection.
    connect(player, &MpvPlayer::playingChanged, this, [this](bool playing) {
        _isPlaying = playing;
        _wakeLock->setActive(playing);
        qDebug() << "_isPlaying = " << playing;
        emit isPlayingChanged();
    });
    connect(player, &MpvPlayer::positionChanged, this, [this] { _videoPlayerListener(); });
    // Every film's own ratio, a square one's 1.0 too (the last film's would stay
    // otherwise); a 1.0 without a picture size only says the picture is not there yet.
    connect(player, &MpvPlayer::aspectRatioChanged, this, [this, player](double aspect) {
        if (aspect > 0 && (aspect != 1.0 || player->videoWidth() > 0))
            initDisplayVideoAspectRatio();
    });
    connect(player, &MpvPlayer::volumeChanged, this, [this](double volume) {
        // The fraction is cut off, not rounded: 74.6 shows as "Volume 74%".
        setLogMessage(QStringLiteral("Volume ") + QString::number(int(volume)) + QStringLiteral("%"));
    });
    player->open(address, true);
}

void VideoPlayScreenState::_openFailed(MpvPlayer *player, const QString &reason)
{
    // A late failure of a replaced player must not take down the one that followed it.
    if (player != _player)
        return;
    // Back to the empty player: no picture, no film's buttons; the panel stays usable.
    _releasePlayer();
    emit playerChanged();
    if (auto *vm = playViewModel())
        vm->videoPlayerFailed();
    const QString text = QStringLiteral("The file could not be opened: ") + reason;
    setLogMessage(text);
    ErrorDialogOptions options;
    options.title = QStringLiteral("Error!");
    DialogHelper::showError(text, options);
}

void VideoPlayScreenState::_videoPlayerListener()
{
    auto *vm = playViewModel();
    if (!_player || !vm)
        return;
    // Qt does not support exceptions that leave a slot, and this runs from the player's signals,
    // so they end here. When refreshSubtitles() throws, hideTranslation() is skipped for that
    // report.
    try {
        vm->refreshSubtitles(_player->position());
        vm->hideTranslation();
    } catch (const std::exception &e) {
        // The next position report tries again.
        qDebug() << "position listener:" << e.what();
    }
}

void VideoPlayScreenState::openEnglishSubtitle(const QString &path, bool fromUri)
{
    // The wrappers for QML drop the future; a failure reaches the user through the log message and
    // subtitleReadFailed.
    openSubtitle(path, fromUri, true);
}

void VideoPlayScreenState::openNativeSubtitle(const QString &path, bool fromUri)
{
    openSubtitle(path, fromUri, false);
}

QFuture<bool> VideoPlayScreenState::openSubtitle(const QString &path, bool fromUri, bool english)
{
    auto *vm = playViewModel();
    if (!vm)
        return QtFuture::makeReadyFuture(false);
    // Both embedded-subtitle choices are switched off before the file is read, whichever role it
    // is for.
    vm->onSelectEmbeddedVideoSub(false, false);
    QFuture<bool> read = english ? vm->initEnglishSubtitleFromFile(path, fromUri)
                                 : vm->initNativeSubtitleFromFile(path, fromUri);
    // With the screen as context, the continuation runs in the screen's thread and is not called
    // once the screen is destroyed.
    return read.then(this, [this, path, english](bool ok) {
        if (!ok) {
            // The role keeps its subtitle; the learner is told which file failed.
            setLogMessage((english ? QStringLiteral("English subtitle could not be read: ")
                                   : QStringLiteral("Native subtitle could not be read: "))
                          + QFileInfo(localName(path)).fileName());
            emit subtitleReadFailed(english, path);
        }
        // Shows the new cue at once, even in a paused film. Without a player it returns early, and
        // the text waits for a film's first report.
        _videoPlayerListener();
        return ok;
    });
}

void VideoPlayScreenState::setEnglishSubtitleDelay(bool increase)
{
    auto *vm = playViewModel();
    if (!vm)
        return;
    const int delay = vm->changeEnglishSubtitleDelay(increase);
    setLogMessage(QStringLiteral("English Subtitle Delay: ") + QString::number(delay));
    // A paused film may send no position report, yet the shift can change the current cue: at
    // position 10000 a cue from 9000 to 10000 is already over with delay 0, but is current with
    // delay 100, where it is read at 9900.
    _videoPlayerListener();
}

void VideoPlayScreenState::setNativeSubtitleDelay(bool increase)
{
    auto *vm = playViewModel();
    if (!vm)
        return;
    const int delay = vm->changeNativeSubtitleDelay(increase);
    setLogMessage(QStringLiteral("Native Subtitle Delay: ") + QString::number(delay));
    _videoPlayerListener();
}

void VideoPlayScreenState::setLogMessage(const QString &text)
{
    const int randomNumber = int(QRandomGenerator::global()->bounded(1000));
    // A new key on every message, so an equal text shows again.
    _logRefreshkey = randomNumber == _logRefreshkey ? (randomNumber + 1) % 1000 : randomNumber;
    _logMessage = text;
    // One signal announces both the text and the key, so both are set before it.
    emit logMessageChanged();
    qDebug().noquote() << "setLogMessage randomNumber " << randomNumber << " , logRefreshkey " << _logRefreshkey;
}

void VideoPlayScreenState::playerSeekTo(qint64 ms)
{
    if (!_player)
        return;
    // libmpv counts a negative absolute seek from the end: every target stays inside the medium.
    const qint64 target = SentenceNavigation::clampSeek(ms, _player->duration());
    qDebug() << "playerSeekTo " << target;
    MpvPlayer *player = _player;
    // Connected before the seek starts, so its end is not missed. Several quick seeks can leave
    // several handlers waiting for the same signal; that only repeats the refresh.
    connect(player, &MpvPlayer::seekFinished, this, [this, player] {
        if (player != _player)
            return;
        qDebug() << "playerSeekTo player position " << player->position();
        _videoPlayerListener();
    }, Qt::SingleShotConnection);
    player->seekTo(target);
}

void VideoPlayScreenState::playerForward()
{
    if (!_player)
        return;
    const qint64 p = _player->position();
    const qint64 d = _player->duration();
    qDebug() << "position " << p << " , duration " << d;
    // In a film of 120000 ms, position 10000 goes to 15000, and 118000 goes to the end, as less
    // than five seconds remain.
    playerSeekTo(d - 5000 >= p ? p + 5000 : d);
}

void VideoPlayScreenState::playerBackward()
{
    if (!_player)
        return;
    const qint64 p = _player->position();
    // Position 12000 goes to 7000, and 3000 goes to 0.
    playerSeekTo(p < 5000 ? 0 : p - 5000);
}

void VideoPlayScreenState::playerPrevSentence()
{
    auto *vm = playViewModel();
    if (!vm)
        return;
    // The start is in the subtitle file's time, so the delay is added to get the player's: start
    // 10000 with delay 500 seeks to 10500, which the lookup reads as 10000 again. Without a start
    // the film stays where it is.
    if (const auto t = vm->getPrevSentenceStartTime())
        playerSeekTo(*t + vm->value().englishSubtitleDelay);
}

void VideoPlayScreenState::playerNextSentence()
{
    auto *vm = playViewModel();
    if (!vm)
        return;
    if (const auto t = vm->getNextSentenceStartTime())
        playerSeekTo(*t + vm->value().englishSubtitleDelay);
}

void VideoPlayScreenState::playerReplaySentence()
{
    auto *vm = playViewModel();
    if (!_player || !vm)
        return;
    playerSeekTo(vm->value().currentSentence.startMs + vm->value().englishSubtitleDelay);
    // Play is asked for without waiting for the seek to finish, and nothing here stops the film at
    // the sentence's end.
    if (!_player->isPlaying())
        _player->play();
}

void VideoPlayScreenState::ttsSentence()
{
    auto *vm = playViewModel();
    if (!vm)
        return;
    const QString text = vm->value().currentSentence.text;
    // Checked before the pause, so a film with no current text plays on.
    if (text.isEmpty())
        return;
    // Keeps the film's sound from running under the voice. Playback is not resumed here.
    playerPause();
    vm->textToSpeech(text);
}

void VideoPlayScreenState::playerPause()
{
    if (_player)
        _player->pause();
}

void VideoPlayScreenState::playerPlayPause()
{
    if (_player)
        _player->playOrPause();
}

void VideoPlayScreenState::playerChangeSpeed(int tenths)
{
    // Accepts 1 to 29, that is 0.1 to 2.9 times the normal speed; other values change nothing.
    if (tenths <= 0 || tenths >= 30)
        return;
    if (_player)
        _player->setRate(tenths / 10.0);
    // Kept and announced even without a player, but the next initializeVideoPlayer() sets it back
    // to 10.
    _playSpeed = tenths;
    emit playSpeedChanged();
}

void VideoPlayScreenState::toggleDisplayMode()
{
    _videoDisplayMode = _videoDisplayMode == QLatin1String("video_ratio") ? QStringLiteral("stretched")
                                                                          : QStringLiteral("video_ratio");
    initDisplayVideoAspectRatio();
}

void VideoPlayScreenState::initDisplayVideoAspectRatio()
{
    double a = 1.0;
    // The ratio stays 1.0 while there is no player or it reports no usable ratio.
    if (_player && _player->aspectRatio() > 0)
        a = _player->aspectRatio();
    _videoAspectRatio = a;
    if (_videoDisplayMode == QLatin1String("stretched")) {
        double w = width();
        double h = height();
        // Before the item is laid out its size can be zero; the window's size then stands in.
        if ((w <= 0 || h <= 0) && _playerWindow->window()) {
            w = _playerWindow->window()->width();
            h = _playerWindow->window()->height();
        }
        Log::i(QStringLiteral("view size : w: ") + QString::number(w) + QStringLiteral(" - h: ") + QString::number(h));
        // An area of 1920 by 1080 gives about 1.78. If a side is still zero, the video's own ratio
        // is used, which also avoids dividing by zero.
        _displayVideoAspectRatio = (w > 0 && h > 0) ? w / h : a;
        Log::i(QStringLiteral("displayVideoAspectRatio :  ") + QString::number(_displayVideoAspectRatio));
    } else {
        _displayVideoAspectRatio = a;
    }
    qDebug() << "2 videoDisplayMode : " << _videoDisplayMode << " , videoAspectRatio : " << _videoAspectRatio;
    emit displayChanged();
}

bool VideoPlayScreenState::isFullScreen() const
{
    return _playerWindow->isFullScreen();
}

void VideoPlayScreenState::toggleFullScreen()
{
    setFullScreen(!isFullScreen());
}

void VideoPlayScreenState::setFullScreen(bool value)
{
    _playerWindow->setFullScreen(value);
    initDisplayVideoAspectRatio();
}

void VideoPlayScreenState::onWindowEvent(const QString &name)
{
    // Put off to the next turn of the event loop, so the ratio is computed after the current event
    // has been handled.
    if (PlayerWindow::refitsPicture(name))
        QTimer::singleShot(0, this, &VideoPlayScreenState::initDisplayVideoAspectRatio);
}

void VideoPlayScreenState::onEnglishSelect(const QString &text)
{
    // Each word is followed by a space, so skipping empty parts drops the empty last piece: "look
    // up " gives "look" and "up".
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A selection of nothing but spaces keeps the previous one and sends no signal.
    if (words.isEmpty())
        return;
    _englishSelection = text;
    _englishSelectionWords = words;
    // Also the change signal of both selection properties, so it comes after both fields are
    // stored.
    emit englishSelected(text, words);
}

#include "page/video_play/video_play_screen_state.h"

#include "page/video_play/sentence_navigation.h"
#include "page/video_play/wake_lock.h"
#include "core/navigation/app_link_source.h"
#include "core/util/file_type_checker.h"
#include "widget/player/mpv_player.h"

#include <QDebug>
#include <QFileInfo>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace {

// The checks go by name; a file URL is checked by its local path.
QString localName(const QString &name)
{
    const QUrl url(name);
    return url.isLocalFile() ? url.toLocalFile() : name;
}

} // namespace

VideoPlayScreenState::VideoPlayScreenState(QObject *parent)
    : VideoPlayScreenState(nullptr, parent)
{}

VideoPlayScreenState::VideoPlayScreenState(VideoPlayViewModel *viewModel, QObject *parent)
    : QObject(parent)
    , _viewModel(viewModel ? viewModel : new VideoPlayViewModel(this))
    , _wakeLock(new WakeLock(this))
{
    if (!_viewModel->parent())
        _viewModel->setParent(this);
}

VideoPlayScreenState::~VideoPlayScreenState()
{
    _releasePlayer();
}

void VideoPlayScreenState::setWindow(QQuickWindow *window)
{
    if (_window == window)
        return;
    if (_window)
        disconnect(_window, nullptr, this, nullptr);
    _window = window;
    if (_window) {
        connect(_window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            onWindowEvent(state == Qt::WindowFullScreen ? QStringLiteral("enter-full-screen")
                          : state == Qt::WindowMaximized ? QStringLiteral("maximize")
                                                         : QStringLiteral("resized"));
        });
    }
    emit windowChanged();
}

void VideoPlayScreenState::setRootSize(const QSizeF &size)
{
    if (_rootSize == size)
        return;
    _rootSize = size;
    emit rootSizeChanged();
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

void VideoPlayScreenState::start()
{
    _viewModel->init();
    // Files opened with the application: the one it started with, then every
    // one a later launch forwards.
    qDebug() << "app link initialed";
    AppLinkSource &links = AppLinkSource::instance();
    connect(&links, &AppLinkSource::linkReceived, this, &VideoPlayScreenState::onAppLink, Qt::UniqueConnection);
    if (!links.initialLink().isEmpty())
        onAppLink(links.initialLink());
}

void VideoPlayScreenState::onAppLink(const QString &uriText)
{
    qDebug().noquote() << "app link detected 2 " << uriText;
    qDebug().noquote() << "selectef file mimy type : " << mimeTypeOf(localName(uriText));
    // A local path becomes a file URL; a text that already is one is kept.
    const QUrl asUrl(uriText);
    const QString path = asUrl.isLocalFile() ? asUrl.toString()
                                             : QUrl::fromLocalFile(QFileInfo(uriText).absoluteFilePath()).toString();
    if (isVideoOrAudio(localName(uriText)))
        initializeVideoPlayer(path, true);
    else if (isSubtitle(localName(uriText)))
        emit subtitleRoleQuestion(path);
    else
        emit errorMessage(QStringLiteral("The file is not supported."), QStringLiteral("Error!"));
}

void VideoPlayScreenState::_releasePlayer()
{
    if (!_player)
        return;
    MpvPlayer *old = _player;
    _player = nullptr;
    disconnect(old, nullptr, this, nullptr);
    old->pause();
    old->release();
    old->deleteLater();
    _wakeLock->setActive(false);
    if (_isPlaying) {
        _isPlaying = false;
        emit isPlayingChanged();
    }
}

void VideoPlayScreenState::initializeVideoPlayer(const QString &path, bool isUriEncoded)
{
    _releasePlayer();
    auto *player = new MpvPlayer(this);
    _player = player;
    if (player->isReady()) {
        qDebug() << "The initialization is complete.";
        _loadVideo(path, isUriEncoded);
    } else {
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
    _viewModel->onVideoFileSelect(path);
    // The video item attaches its output when it takes the player; opening waits
    // for its render context.
    player->attachVideoOutput(QStringLiteral("auto"));
    const QString address = isUriEncoded ? path : QUrl::fromLocalFile(path).toString();
    connect(player, &MpvPlayer::opened, this, [this, player] {
        if (player != _player)
            return;
        _viewModel->videoPlayerInitialized();
        player->disableSubtitleTrack();
        _videoPlayerListener();
    }, Qt::SingleShotConnection);
    connect(player, &MpvPlayer::openFailed, this, [this](const QString &reason) {
        setLogMessage(QStringLiteral("The file could not be opened: ") + reason);
    });
    connect(player, &MpvPlayer::playingChanged, this, [this](bool playing) {
        _isPlaying = playing;
        _wakeLock->setActive(playing);
        qDebug() << "_isPlaying = " << playing;
        emit isPlayingChanged();
    });
    connect(player, &MpvPlayer::positionChanged, this, [this] { _videoPlayerListener(); });
    connect(player, &MpvPlayer::aspectRatioChanged, this, [this](double aspect) {
        if (aspect > 0 && aspect != 1.0)
            initDisplayVideoAspectRatio();
    });
    connect(player, &MpvPlayer::volumeChanged, this, [this](double volume) {
        setLogMessage(QStringLiteral("Volume ") + QString::number(int(volume)) + QStringLiteral("%"));
    });
    player->open(address, true);
}

void VideoPlayScreenState::_videoPlayerListener()
{
    if (!_player)
        return;
    _viewModel->refreshSubtitles(_player->position());
    _viewModel->hideTranslation();
}

void VideoPlayScreenState::openEnglishSubtitle(const QString &path, bool fromUri)
{
    openSubtitle(path, fromUri, true);
}

void VideoPlayScreenState::openNativeSubtitle(const QString &path, bool fromUri)
{
    openSubtitle(path, fromUri, false);
}

QFuture<bool> VideoPlayScreenState::openSubtitle(const QString &path, bool fromUri, bool english)
{
    QFuture<bool> read = english ? _viewModel->initEnglishSubtitleFromFile(path, fromUri)
                                 : _viewModel->initNativeSubtitleFromFile(path, fromUri);
    return read.then(this, [this, path, english](bool ok) {
        if (!ok) {
            setLogMessage((english ? QStringLiteral("English subtitle could not be read: ")
                                   : QStringLiteral("Native subtitle could not be read: "))
                          + QFileInfo(QUrl(path).isLocalFile() ? QUrl(path).toLocalFile() : path).fileName());
        }
        _videoPlayerListener();
        return ok;
    });
}

void VideoPlayScreenState::setEnglishSubtitleDelay(bool increase)
{
    const int delay = _viewModel->changeEnglishSubtitleDelay(increase);
    setLogMessage(QStringLiteral("English Subtitle Delay: ") + QString::number(delay));
    _videoPlayerListener();
}

void VideoPlayScreenState::setNativeSubtitleDelay(bool increase)
{
    const int delay = _viewModel->changeNativeSubtitleDelay(increase);
    setLogMessage(QStringLiteral("Native Subtitle Delay: ") + QString::number(delay));
    _videoPlayerListener();
}

void VideoPlayScreenState::setLogMessage(const QString &text)
{
    const int randomNumber = int(QRandomGenerator::global()->bounded(1000));
    // A new key on every message, so an equal text shows again.
    _logRefreshkey = randomNumber == _logRefreshkey ? (randomNumber + 1) % 1000 : randomNumber;
    _logMessage = text;
    emit logMessageChanged();
    qDebug().noquote() << "setLogMessage randomNumber " << randomNumber << " , logRefreshkey " << _logRefreshkey;
}

void VideoPlayScreenState::playerSeekTo(qint64 ms)
{
    if (!_player)
        return;
    const qint64 target = SentenceNavigation::clampSeek(ms, _player->duration());
    qDebug() << "playerSeekTo " << target;
    MpvPlayer *player = _player;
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
    playerSeekTo(d - 5000 >= p ? p + 5000 : d);
}

void VideoPlayScreenState::playerBackward()
{
    if (!_player)
        return;
    const qint64 p = _player->position();
    playerSeekTo(p < 5000 ? 0 : p - 5000);
}

void VideoPlayScreenState::playerPrevSentence()
{
    if (const auto t = _viewModel->getPrevSentenceStartTime())
        playerSeekTo(*t + _viewModel->value().englishSubtitleDelay);
}

void VideoPlayScreenState::playerNextSentence()
{
    if (const auto t = _viewModel->getNextSentenceStartTime())
        playerSeekTo(*t + _viewModel->value().englishSubtitleDelay);
}

void VideoPlayScreenState::playerReplaySentence()
{
    if (!_player)
        return;
    playerSeekTo(_viewModel->value().currentSentence.startMs + _viewModel->value().englishSubtitleDelay);
    if (!_player->isPlaying())
        _player->play();
}

void VideoPlayScreenState::ttsSentence()
{
    const QString text = _viewModel->value().currentSentence.text;
    if (text.isEmpty())
        return;
    playerPause();
    _viewModel->textToSpeech(text);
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
    if (tenths <= 0 || tenths >= 30)
        return;
    if (_player)
        _player->setRate(tenths / 10.0);
    _playSpeed = tenths;
    emit playSpeedChanged();
}

void VideoPlayScreenState::toggleDisplayMode()
{
    _videoDisplayMode = _videoDisplayMode == VideoRatio ? Stretched : VideoRatio;
    initDisplayVideoAspectRatio();
}

void VideoPlayScreenState::initDisplayVideoAspectRatio()
{
    double a = 1.0;
    if (_player && _player->aspectRatio() > 0)
        a = _player->aspectRatio();
    _videoAspectRatio = a;
    if (_videoDisplayMode == Stretched) {
        double w = _rootSize.width();
        double h = _rootSize.height();
        if ((w <= 0 || h <= 0) && _window) {
            w = _window->width();
            h = _window->height();
        }
        _displayVideoAspectRatio = (w > 0 && h > 0) ? w / h : a;
    } else {
        _displayVideoAspectRatio = a;
    }
    qDebug() << "videoDisplayMode : " << _videoDisplayMode << " , videoAspect : " << a
             << " , displayVideoAspectRatio : " << _displayVideoAspectRatio;
    emit displayChanged();
}

void VideoPlayScreenState::toggleFullScreen()
{
    setFullScreen(!_fullScreen);
}

void VideoPlayScreenState::setFullScreen(bool value)
{
    if (_window) {
        if (value)
            _window->showFullScreen();
        else
            _window->showNormal();
    }
    if (_fullScreen != value) {
        _fullScreen = value;
        emit fullScreenChanged();
    }
    initDisplayVideoAspectRatio();
}

void VideoPlayScreenState::onWindowEvent(const QString &name)
{
    static const QStringList handled{QStringLiteral("maximize"), QStringLiteral("unmaximize"),
                                     QStringLiteral("enter-full-screen"), QStringLiteral("leave-full-screen"),
                                     QStringLiteral("resized"), QStringLiteral("resize")};
    if (handled.contains(name))
        QTimer::singleShot(0, this, &VideoPlayScreenState::initDisplayVideoAspectRatio);
}

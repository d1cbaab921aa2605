/*
 * Runs the page of one film: the route's query gives title, subtitle id and address, the subtitle
 * is loaded first, and only then is the film opened in the video view. From there the view's
 * position reports pick the current sentence, while the panel's actions turn sentence times back
 * into film positions. Film time is sentence time plus the view model's subtitle delay, and every
 * conversion here keeps to that. _isVideoInitialized decides whether a step seeks the film or
 * moves the subtitle alone. The video view has to be handed in before the start step runs, because
 * that step opens the film only in a view it already has.
 */
#include "page/player/player_screen_state.h"

#include "core/config/app_config.h"
#include "core/di/service_locator.h"
#include "core/util/log.h"
#include "page/player/video_address.h"
#include "page/video_play/wake_lock.h"
#include "presentation/base/global_provider.h"
#include "widget/player/player_window.h"
#include "widget/player/video_player_widget_state.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace {

// The speed a swipe must pass, in logical pixels per second.
constexpr double swipeVelocity = 8.0;
// Velocity is measured over the drag's last stretch.
constexpr qint64 velocityWindowMs = 100;

// The point is mapped from scene to item coordinates because contains() expects the item's own. A
// null or hidden item contains nothing, so a hidden English line does not block a swipe.
bool inside(QQuickItem *item, const QPointF &scenePos)
{
    return item && item->isVisible() && item->contains(item->mapFromScene(scenePos));
}

} // namespace

PlayerScreenState::PlayerScreenState(QQuickItem *parent)
    : ScreenState(parent)
    , _playerWindow(new PlayerWindow(this))
    , _wakeLock(new WakeLock(this))
{
    setViewModelType(QStringLiteral("PlayerViewModel"));
    // The clock times the drag samples; elapsed() has no defined value until the timer is started.
    _clock.start();
    connect(_playerWindow, &PlayerWindow::windowEvent, this, &PlayerScreenState::onWindowEvent);
    connect(_playerWindow, &PlayerWindow::fullScreenChanged, this, &PlayerScreenState::fullScreenChanged);
}

PlayerScreenState::~PlayerScreenState()
{
    qDebug() << "dispose PlayerScreen";
    // The pointer is a QPointer, so it reads null here when the window was destroyed before the
    // page.
    if (_window)
        _window->removeEventFilter(this);
    _releaseVideo();
}

QString PlayerScreenState::videoLoadingText()
{
    return QStringLiteral("در حال بارگیری ویدیو");
}

QString PlayerScreenState::videoErrorText()
{
    return QStringLiteral("خطا در بارگیری ویدیو");
}

// Null while no view model is set or when it is of another type, so the callers here check the
// result before using it.
PlayerViewModel *PlayerScreenState::playerViewModel() const
{
    return qobject_cast<PlayerViewModel *>(viewModel());
}

// Handing in the same view again does nothing, which keeps its signals from being connected twice.
// Null is accepted and leaves the page without a view.
void PlayerScreenState::setVideoState(VideoPlayerWidgetState *state)
{
    if (state == _videoState)
        return;
    // Without this a replaced view would go on reporting positions and failures to this page.
    if (_videoState)
        disconnect(_videoState, nullptr, this, nullptr);
    _videoState = state;
    if (state) {
        connect(state, &VideoPlayerWidgetState::changeVideoInitializeState, this,
                &PlayerScreenState::_onVideoInitializeState);
        connect(state, &VideoPlayerWidgetState::changeVideoPlayingState, this, &PlayerScreenState::_setPlaying);
        connect(state, &VideoPlayerWidgetState::changeVideoPosition, this,
                &PlayerScreenState::onChangeVideoPosition);
        connect(state, &VideoPlayerWidgetState::changeVideoAspectRatio, this, &PlayerScreenState::_onAspectRatio);
        connect(state, &VideoPlayerWidgetState::volumeChange, this, [this](int volume) {
            setLogMessage(QStringLiteral("Volume ") + QString::number(volume) + QStringLiteral("%"));
        });
        // The shown speed follows the view's report, not the request made in setPlaySpeed.
        connect(state, &VideoPlayerWidgetState::changeVideoPlaySpeed, this, [this](int tenths) {
            _playSpeed = tenths;
            emit playSpeedChanged();
        });
        connect(state, &VideoPlayerWidgetState::videoOpenFailed, this, &PlayerScreenState::_onVideoFailed);
        // Set at hand-over, so the view has the file before _startVideo asks it to open an
        // address.
        if (ServiceLocator::instance().isRegistered<AppConfig>())
            state->setTlsCaFile(ServiceLocator::instance().get<AppConfig>()->videoCaFile());
    }
    emit videoStateChanged();
}

void PlayerScreenState::setEnglishLineItem(QQuickItem *item)
{
    if (item == _englishLine)
        return;
    _englishLine = item;
    emit englishLineItemChanged();
}

void PlayerScreenState::setDisplayArea(QQuickItem *item)
{
    if (item == _displayArea)
        return;
    // Removes the two size connections made below for the former area, whose resizing would
    // otherwise still trigger a refit.
    if (_displayArea)
        disconnect(_displayArea, nullptr, this, nullptr);
    _displayArea = item;
    // The area also changes without the screen: the title bar's strip comes and
    // goes with full screen.
    if (item) {
        connect(item, &QQuickItem::widthChanged, this, [this] { onWindowEvent(QStringLiteral("resized")); });
        connect(item, &QQuickItem::heightChanged, this, [this] { onWindowEvent(QStringLiteral("resized")); });
    }
    emit displayAreaChanged();
}

void PlayerScreenState::setShowSelectFile(bool value)
{
    if (value == _showSelectFile)
        return;
    _showSelectFile = value;
    emit showSelectFileChanged();
}

void PlayerScreenState::setShowControls(bool value)
{
    qDebug() << "playerscreen showControlls : " << value;
    if (value == _showControls)
        return;
    _showControls = value;
    emit showControlsChanged();
}

// The arguments are read at once, so title and image are there for the first frame, while loading
// waits for the event loop. The timer is bound to this object and does not fire if the page is
// destroyed before that.
void PlayerScreenState::componentComplete()
{
    ScreenState::componentComplete();
    _readArgs();
    // After the first frame.
    QTimer::singleShot(0, this, &PlayerScreenState::_start);
}

void PlayerScreenState::_readArgs()
{
    const QUrl location(route().value(QStringLiteral("location")).toString());
    // The query is taken fully encoded so that an escaped & or = inside a value, such as a film
    // address with its own query, does not split that value.
    const PlayerRouteArgs args = PlayerRouteArgs::fromQuery(QUrlQuery(location.query(QUrl::FullyEncoded)));
    _movieTitle = args.movieTitle;
    _subtitleId = args.subtitleId;
    _videoUrl = args.videoUrl;
    _hasVideoUrl = _videoUrl.has_value();
    _backgroundImageUrl.clear();
    if (args.backgroundImage && ServiceLocator::instance().isRegistered<AppConfig>()) {
        const QString host = ServiceLocator::instance().get<AppConfig>()->imageHost();
        QString path = *args.backgroundImage;
        // All leading slashes go: "//a/b.png" becomes "a/b.png" before it is joined to the host.
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        // The path stays a path on the image host.
        const QUrl image(host + path);
        const QUrl base(host);
        // Joining plain strings can change more than the path. If the configured host has no
        // closing slash, a path such as ":81/a.png" would turn into a port. An image whose scheme,
        // host or port differs from the configured one is dropped, and the address stays empty.
        if (image.isValid() && image.host() == base.host() && image.scheme() == base.scheme()
            && image.port() == base.port())
            _backgroundImageUrl = image.toString(QUrl::FullyEncoded);
    }
    emit argsChanged();
    emit videoChanged();
}

void PlayerScreenState::_start()
{
    auto *vm = playerViewModel();
    if (!vm)
        return;
    QPointer<PlayerScreenState> self(this);
    QFuture<void> subtitle = vm->init();
    // With a subtitle id the future waited for is the subtitle's, not the one from init(). The
    // leave signal is connected before the request, so one sent during the call is not missed, and
    // the unique connection keeps one signal from calling goBack twice. The second argument is
    // true only when the route has no film address.
    if (_subtitleId) {
        connect(vm, &PlayerViewModel::leaveRequested, this, &PlayerScreenState::goBack, Qt::UniqueConnection);
        subtitle = vm->getVeskSubtitle(*_subtitleId, !_videoUrl.has_value());
    }
    // Passing this as context runs the step on the page's own thread and drops it if the page is
    // destroyed while the subtitle loads.
    subtitle.then(this, [this] { _startVideo(); });
}

// Ends in one of three ways: without an address the subtitle starts alone at its first sentence, a
// refused address takes the same path as a failed film, and an accepted one is opened in the view.
void PlayerScreenState::_startVideo()
{
    auto *vm = playerViewModel();
    if (!vm)
        return;
    if (!_videoUrl) {
        vm->goFirstSentence();
        return;
    }
    const std::optional<QString> address = VideoAddress::networkAddress(*_videoUrl);
    if (!address) {
        // Refused before any player is made.
        Log::e(QStringLiteral("PlayerScreen: the film address is not a network address"));
        _onVideoFailed(QStringLiteral("not a network address"));
        return;
    }
    // Raised before the open call, so that the view's report of success, which clears it, comes
    // afterwards.
    vm->setLoadingMessage(true, videoLoadingText());
    _videoUri = *address;
    emit videoChanged();
    if (_videoState) {
        _videoState->setLocalFile(false);
        _videoState->initializeVideoPlayer(*address);
    }
}

// videoChanged is sent only when the state flips, but the message is updated on each report, so a
// repeated failure still shows its text.
void PlayerScreenState::_onVideoInitializeState(bool initialized)
{
    qDebug() << "onChangeVideoInitializeState " << initialized;
    if (_isVideoInitialized != initialized) {
        _isVideoInitialized = initialized;
        emit videoChanged();
    }
    if (auto *vm = playerViewModel()) {
        if (initialized)
            vm->setLoadingMessage(false, QString());
        else
            vm->setLoadingMessage(true, videoErrorText());
    }
    // Opened under another page: the film waits there, paused.
    if (initialized && isCovered() && _videoState)
        _videoState->pause();
}

void PlayerScreenState::onLeftTop()
{
    if (_isPlaying)
        Log::i(QStringLiteral("The catalogue player is no longer on top: its film pauses"));
    // Sent even when _isPlaying is false. A film still opening at this moment is paused later, in
    // _onVideoInitializeState.
    if (_videoState)
        _videoState->pause();
}

// Reached from the view's failure signal and from a refused address. It brings the page back to
// the state without a film, in which next and previous move the subtitle directly instead of
// seeking.
void PlayerScreenState::_onVideoFailed(const QString &reason)
{
    qDebug().noquote() << "PlayerScreen video failed:" << reason;
    _isVideoInitialized = false;
    _hasVideoUrl = false;
    _videoUri.clear();
    // A position left over from the failed film would make the next delay change jump the subtitle
    // back to it.
    _lastPosition.reset();
    _setPlaying(false);
    emit videoChanged();
    // The control bar went with the film, and the learner's panel followed
    // the bar: it shows again, as on a screen without a film.
    setShowControls(true);
    // The screen goes on as without a film: the subtitle alone, the file button.
    if (auto *vm = playerViewModel()) {
        vm->setLoadingMessage(false, videoErrorText());
        // Only when no sentence is current, so a film that fails midway leaves the learner at the
        // sentence reached.
        if (vm->value().currentSentence.isEmptySentence())
            vm->goFirstSentence();
    }
}

void PlayerScreenState::_setPlaying(bool playing)
{
    // Comes before the comparison on purpose: _releaseVideo lowers the lock without touching
    // _isPlaying, so a later report of playing must raise it again even though the flag has not
    // changed.
    _wakeLock->setActive(playing);
    if (playing == _isPlaying)
        return;
    _isPlaying = playing;
    emit isPlayingChanged();
}

// Called when the window closes and again from the destructor, so dispose() can come twice for the
// same view.
void PlayerScreenState::_releaseVideo()
{
    if (_videoState)
        _videoState->dispose();
    _wakeLock->setActive(false);
}

// Turns film time into subtitle time. With a delay of 500, position 12000 looks up the sentence at
// 11500, so a positive delay shows sentences later. The raw position is kept, without the delay,
// so that it can be converted again when the delay changes.
void PlayerScreenState::onChangeVideoPosition(qint64 positionMs)
{
    _lastPosition = positionMs;
    if (auto *vm = playerViewModel())
        vm->refreshSubtitle(positionMs - vm->value().subtitleDelayMilis);
}

void PlayerScreenState::goNextSubtitle()
{
    auto *vm = playerViewModel();
    if (!vm)
        return;
    const std::optional<qint64> t = vm->getNextSentenceStartTime();
    if (!t) {
        setLogMessage(QStringLiteral("The End"));
        return;
    }
    // The delay is added because the position report will subtract it again: a sentence at 11500
    // with a delay of 500 seeks to 12000, which comes back as 11500. Without an open film there is
    // no film time, and the sentence's own time is used as it is.
    if (_isVideoInitialized && _videoState)
        _videoState->playerSeekTo(*t + vm->value().subtitleDelayMilis);
    else
        vm->refreshSubtitle(*t);
}

// Mirrors goNextSubtitle, except that having no earlier sentence passes without a message.
void PlayerScreenState::goPrevSubtitle()
{
    auto *vm = playerViewModel();
    if (!vm)
        return;
    const std::optional<qint64> t = vm->getPrevSentenceStartTime();
    if (!t)
        return;
    if (_isVideoInitialized && _videoState)
        _videoState->playerSeekTo(*t + vm->value().subtitleDelayMilis);
    else
        vm->refreshSubtitle(*t);
}

// Works only with an open film and a current sentence. Playing after the seek makes a paused film
// resume as well.
void PlayerScreenState::repeat()
{
    auto *vm = playerViewModel();
    if (!vm || !_isVideoInitialized || !_videoState)
        return;
    const VeskSentence &current = vm->value().currentSentence;
    if (current.isEmptySentence())
        return;
    _videoState->playerSeekTo(current.startMs + vm->value().subtitleDelayMilis);
    _videoState->play();
}

void PlayerScreenState::speak()
{
    auto *vm = playerViewModel();
    if (!vm)
        return;
    const QString text = vm->value().currentSentence.text;
    if (text.isEmpty())
        return;
    // Pauses first so the film's sound does not run over the spoken sentence; nothing here resumes
    // it afterwards.
    if (_isVideoInitialized && _videoState)
        _videoState->pause();
    vm->textToSpeech(text);
}

void PlayerScreenState::changeSubtitleDelay(bool increase)
{
    auto *vm = playerViewModel();
    if (!vm)
        return;
    vm->changeSubtitleDelay(increase);
    // Looks up the last position again with the new delay, so the sentence changes at once even
    // while the film is paused and sends no reports. Before the first report there is nothing to
    // redo.
    if (_lastPosition)
        onChangeVideoPosition(*_lastPosition);
}

void PlayerScreenState::setPlaySpeed(int tenths)
{
    if (_videoState)
        _videoState->setSpeed(tenths);
}

void PlayerScreenState::toggleDisplayMode()
{
    _videoDisplayMode = _videoDisplayMode == QLatin1String("video_ratio") ? QStringLiteral("stretched")
                                                                          : QStringLiteral("video_ratio");
    initDisplayVideoAspectRatio();
}

void PlayerScreenState::_onAspectRatio(double ratio)
{
    qDebug() << "onChangeVideoAspectRatio " << ratio;
    // A ratio of zero, below zero or not a number fails the comparison and becomes 1.0, so the
    // display never gets an unusable ratio.
    _videoAspectRatio = ratio > 0 ? ratio : 1.0;
    initDisplayVideoAspectRatio();
}

// Works out the ratio for the current mode and hands it to the view. A stretched area of 1600 by
// 900 gives about 1.78, whatever the film's own ratio, which stays in _videoAspectRatio for
// switching back.
void PlayerScreenState::initDisplayVideoAspectRatio()
{
    // Orientation requests have no effect on a desktop window.
    if (_videoDisplayMode == QLatin1String("stretched")) {
        const QQuickItem *area = _displayArea ? _displayArea.data() : this;
        double w = area->width();
        double h = area->height();
        // An area not laid out yet has no size, so the window's size stands in for it.
        if ((w <= 0 || h <= 0) && _window) {
            w = _window->width();
            h = _window->height();
        }
        // A zero-sized area keeps the ratio it had.
        if (w > 0 && h > 0)
            _displayVideoAspectRatio = w / h;
    } else {
        _displayVideoAspectRatio = _videoAspectRatio;
    }
    if (_videoState)
        _videoState->setAspectRatio(_displayVideoAspectRatio);
    // Sent even when the ratio is the same, because toggleDisplayMode relies on it to announce the
    // new mode.
    emit displayChanged();
}

void PlayerScreenState::playerForward()
{
    if (_videoState)
        _videoState->playerForward();
}

void PlayerScreenState::playerBackward()
{
    if (_videoState)
        _videoState->playerBackward();
}

void PlayerScreenState::openLocalFile(const QString &path)
{
    // Takes both a file URL and a plain path; anything that is not a file URL is used as it came.
    const QUrl url(path);
    const QString local = url.isLocalFile() ? url.toLocalFile() : path;
    // The chooser closes before the checks, so it also goes away when the path is empty.
    setShowSelectFile(false);
    if (local.isEmpty() || !_videoState)
        return;
    _videoUri = QUrl::fromLocalFile(local).toString();
    emit videoChanged();
    _videoState->setLocalFile(true);
    _videoState->initializeVideoPlayer(local);
}

void PlayerScreenState::onEnglishSelect(const QString &text)
{
    // The selection is kept whether or not a film is playing; only the pause depends on that.
    _englishSelection = text;
    if (_isVideoInitialized && _isPlaying && _videoState)
        _videoState->pause();
}

void PlayerScreenState::setLogMessage(const QString &text)
{
    // Draws 0 to 999. If 999 is drawn while 999 is the current key, the key becomes 0, so two
    // messages in a row never share one.
    const int randomNumber = int(QRandomGenerator::global()->bounded(1000));
    // A new key on every message, so an equal text shows again.
    _logRefreshkey = randomNumber == _logRefreshkey ? (randomNumber + 1) % 1000 : randomNumber;
    _logMessage = text;
    emit logMessageChanged();
}

void PlayerScreenState::onWindowEvent(const QString &name)
{
    // The refit waits for the event loop, so it measures the sizes after the resize under way has
    // been applied.
    if (PlayerWindow::refitsPicture(name))
        QTimer::singleShot(0, this, &PlayerScreenState::initDisplayVideoAspectRatio);
}

bool PlayerScreenState::isFullScreen() const
{
    return _playerWindow->isFullScreen();
}

void PlayerScreenState::setFullScreen(bool value)
{
    _playerWindow->setFullScreen(value);
}

void PlayerScreenState::toggleFullScreen()
{
    setFullScreen(!isFullScreen());
}

void PlayerScreenState::goBack()
{
    // An answer or a dialog that outlived the player never pops the page below.
    if (!isTopmost())
        return;
    GlobalProvider::appRouter()->pop();
}

// A drag to the right has a positive velocity and goes back a sentence, one to the left goes
// forward. Exactly 8 in either direction does nothing.
void PlayerScreenState::onSwipe(double velocity)
{
    if (velocity > swipeVelocity) {
        qDebug() << "swip prev";
        goPrevSubtitle();
    } else if (velocity < -swipeVelocity) {
        qDebug() << "swip next";
        goNextSubtitle();
    }
}

void PlayerScreenState::itemChange(ItemChange change, const ItemChangeData &value)
{
    ScreenState::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    _playerWindow->setWindow(value.window);
    // The filter must leave the old window before the new one is stored, or that window would go
    // on sending events here. The new window is null when the page leaves the scene.
    if (_window)
        _window->removeEventFilter(this);
    _window = value.window;
    // The swipe detector watches the pointer over the whole screen without
    // taking it from what lies below.
    if (_window)
        _window->installEventFilter(this);
}

void PlayerScreenState::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    ScreenState::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the ratio, so only a change of size asks for a refit.
    if (newGeometry.size() != oldGeometry.size())
        onWindowEvent(QStringLiteral("resized"));
}

// Follows a drag from press through moves to release and judges it only at the release. It returns
// false on every path, so buttons and text below still receive their events.
bool PlayerScreenState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // The window closes: the player goes first, off the UI thread.
        qDebug() << "PlayerScreen onWindowClose";
        // An event filter runs before the window handles the event itself, so the film is released
        // before the close goes on.
        _releaseVideo();
        break;
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Each press discards the former drag, even a press that is then ignored, so a lost
        // release cannot leave an old drag active.
        _drag = {};
        if (e->button() != Qt::LeftButton || !isVisible() || !inside(this, e->scenePosition()))
            break;
        _drag.active = true;
        // A drag that begins on the English line selects words.
        _drag.excluded = inside(_englishLine, e->scenePosition());
        _drag.lastPos = e->scenePosition();
        _drag.lastMs = _clock.elapsed();
        _dragStart = e->scenePosition();
        _samples.clear();
        _samples.append({_drag.lastMs, e->scenePosition().x()});
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!_drag.active || !(e->buttons() & Qt::LeftButton))
            break;
        // Whatever took the press for itself (a button, the seek bar, the
        // words of a line) keeps the drag.
        if (_window && _window->mouseGrabberItem())
            _drag.excluded = true;
        const qint64 now = _clock.elapsed();
        _samples.append({now, e->scenePosition().x()});
        // Samples older than 100 ms are dropped, but two always stay so that a speed can be worked
        // out. With samples at 0, 50, 120 and 180 ms, the first two go and 120 and 180 remain.
        while (_samples.size() > 2 && now - _samples.first().ms > velocityWindowMs)
            _samples.removeFirst();
        _drag.lastPos = e->scenePosition();
        _drag.lastMs = now;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!_drag.active || e->button() != Qt::LeftButton)
            break;
        // The drag is copied and cleared before it is judged, so the state is already clean when
        // onSwipe runs.
        const Drag drag = _drag;
        _drag = {};
        if (drag.excluded || _samples.size() < 2)
            break;
        const QPointF moved = e->scenePosition() - _dragStart;
        // A swipe has to reach the platform's drag distance sideways and be wider than it is high;
        // 30 across and 30 down does not count.
        if (std::abs(moved.x()) < QGuiApplication::styleHints()->startDragDistance()
            || std::abs(moved.x()) <= std::abs(moved.y()))
            break;
        const qint64 now = _clock.elapsed();
        const auto &first = _samples.first();
        // Measured up to the release itself, so resting before letting go lowers the speed. The
        // minimum of 1 ms avoids dividing by zero; 60 pixels in 80 ms give 750 pixels per second.
        const qint64 dt = std::max<qint64>(now - first.ms, 1);
        const double velocity = (e->scenePosition().x() - first.x) * 1000.0 / double(dt);
        onSwipe(velocity);
        break;
    }
    default:
        break;
    }
    return false;
}

#pragma once

#include "presentation/base/screen_state.h"
#include "presentation/page/player/player_view_model.h"
#include "presentation/widget/player/video_player_widget_state.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PlayerWindow;
class WakeLock;

// The screen of a catalogue film (its QML root item): reads the route's film,
// loads its subtitle, opens the film in the video view, follows the view's
// reports and runs the panel's actions. The view model comes from the
// factory (viewModelType "PlayerViewModel"); the QML hands in the video
// view's state (videoState) and the English line (englishLineItem).
class PlayerScreenState : public ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerViewModel *playerViewModel READ playerViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(VideoPlayerWidgetState *videoState READ videoState WRITE setVideoState NOTIFY videoStateChanged)
    Q_PROPERTY(QQuickItem *englishLineItem READ englishLineItem WRITE setEnglishLineItem NOTIFY englishLineItemChanged)
    // The area the film is shown in, whose ratio "stretched" takes: the frame's
    // content below the title bar. Without one, the screen's own size.
    Q_PROPERTY(QQuickItem *displayArea READ displayArea WRITE setDisplayArea NOTIFY displayAreaChanged)
    Q_PROPERTY(QString movieTitle READ movieTitle NOTIFY argsChanged)
    // The film's image on the image host while the film has not opened; "" without one.
    Q_PROPERTY(QString backgroundImageUrl READ backgroundImageUrl NOTIFY argsChanged)
    // The route carries a film address that is still to be played (not refused, not failed).
    Q_PROPERTY(bool hasVideoUrl READ hasVideoUrl NOTIFY videoChanged)
    Q_PROPERTY(QString videoUri READ videoUri NOTIFY videoChanged)
    Q_PROPERTY(bool isVideoInitialized READ isVideoInitialized NOTIFY videoChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool showSelectFile READ showSelectFile WRITE setShowSelectFile NOTIFY showSelectFileChanged)
    Q_PROPERTY(bool showControls READ showControls WRITE setShowControls NOTIFY showControlsChanged)
    Q_PROPERTY(int playSpeed READ playSpeed NOTIFY playSpeedChanged)
    // "video_ratio" (the video's own ratio) or "stretched" (the ratio of the screen area).
    Q_PROPERTY(QString videoDisplayMode READ videoDisplayMode NOTIFY displayChanged)
    Q_PROPERTY(double displayVideoAspectRatio READ displayVideoAspectRatio NOTIFY displayChanged)
    Q_PROPERTY(QString logMessage READ logMessage NOTIFY logMessageChanged)
    Q_PROPERTY(int logRefreshkey READ logRefreshkey NOTIFY logMessageChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)

public:
    explicit PlayerScreenState(QQuickItem *parent = nullptr);
    ~PlayerScreenState() override;

    PlayerViewModel *playerViewModel() const;
    VideoPlayerWidgetState *videoState() const { return _videoState; }
    void setVideoState(VideoPlayerWidgetState *state);
    QQuickItem *englishLineItem() const { return _englishLine; }
    void setEnglishLineItem(QQuickItem *item);
    QQuickItem *displayArea() const { return _displayArea; }
    void setDisplayArea(QQuickItem *item);
    QString movieTitle() const { return _movieTitle; }
    QString backgroundImageUrl() const { return _backgroundImageUrl; }
    bool hasVideoUrl() const { return _hasVideoUrl; }
    QString videoUri() const { return _videoUri; }
    bool isVideoInitialized() const { return _isVideoInitialized; }
    bool isPlaying() const { return _isPlaying; }
    bool showSelectFile() const { return _showSelectFile; }
    void setShowSelectFile(bool value);
    bool showControls() const { return _showControls; }
    void setShowControls(bool value);
    int playSpeed() const { return _playSpeed; }
    QString videoDisplayMode() const { return _videoDisplayMode; }
    double displayVideoAspectRatio() const { return _displayVideoAspectRatio; }
    QString logMessage() const { return _logMessage; }
    int logRefreshkey() const { return _logRefreshkey; }
    std::optional<qint64> lastPosition() const { return _lastPosition; }
    WakeLock *wakeLock() const { return _wakeLock; }

    static QString videoLoadingText();
    static QString videoErrorText();

    Q_INVOKABLE void onChangeVideoPosition(qint64 positionMs);
    Q_INVOKABLE void goNextSubtitle();
    Q_INVOKABLE void goPrevSubtitle();
    Q_INVOKABLE void repeat();
    Q_INVOKABLE void speak();
    Q_INVOKABLE void changeSubtitleDelay(bool increase);
    Q_INVOKABLE void setPlaySpeed(int tenths);
    Q_INVOKABLE void toggleDisplayMode();
    Q_INVOKABLE void initDisplayVideoAspectRatio();
    Q_INVOKABLE void playerForward();
    Q_INVOKABLE void playerBackward();
    // A local film picked on the screen.
    Q_INVOKABLE void openLocalFile(const QString &path);
    // A selection on the English line was finished (words each followed by one
    // space): the film pauses for the look-up.
    Q_INVOKABLE void onEnglishSelect(const QString &text);
    QString englishSelection() const { return _englishSelection; }
    Q_INVOKABLE void setLogMessage(const QString &text);
    Q_INVOKABLE void onWindowEvent(const QString &name);
    bool isFullScreen() const;
    Q_INVOKABLE void setFullScreen(bool value);
    Q_INVOKABLE void toggleFullScreen();
    // Leaves the player, when it is still the page on top.
    Q_INVOKABLE void goBack();
    // A horizontal drag over the screen ended at this speed (px/s).
    Q_INVOKABLE void onSwipe(double velocity);

signals:
    void videoStateChanged();
    void englishLineItemChanged();
    void displayAreaChanged();
    void argsChanged();
    void videoChanged();
    void isPlayingChanged();
    void showSelectFileChanged();
    void showControlsChanged();
    void playSpeedChanged();
    void displayChanged();
    void logMessageChanged();
    void fullScreenChanged();

protected:
    void componentComplete() override;
    void onLeftTop() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _readArgs();
    void _start();
    void _startVideo();
    void _onVideoInitializeState(bool initialized);
    void _onVideoFailed(const QString &reason);
    void _onAspectRatio(double ratio);
    void _setPlaying(bool playing);
    void _releaseVideo();

    QPointer<VideoPlayerWidgetState> _videoState;
    QPointer<QQuickItem> _englishLine;
    QPointer<QQuickItem> _displayArea;
    QPointer<QQuickWindow> _window;
    PlayerWindow *_playerWindow = nullptr;
    WakeLock *_wakeLock = nullptr;
    QString _movieTitle;
    std::optional<qint64> _subtitleId;
    std::optional<QString> _videoUrl;
    QString _backgroundImageUrl;
    bool _hasVideoUrl = false;
    QString _videoUri;
    bool _isVideoInitialized = false;
    bool _isPlaying = false;
    bool _showSelectFile = false;
    bool _showControls = true;
    int _playSpeed = 10;
    QString _videoDisplayMode = QStringLiteral("video_ratio");
    double _videoAspectRatio = 1.0;
    double _displayVideoAspectRatio = 1.0;
    QString _logMessage;
    int _logRefreshkey = 0;
    std::optional<qint64> _lastPosition;
    QString _englishSelection;

    // The drag being followed for a swipe.
    struct Drag
    {
        bool active = false;
        bool excluded = false;
        QPointF lastPos;
        qint64 lastMs = 0;
    } _drag;
    struct Sample
    {
        qint64 ms;
        double x;
    };
    QPointF _dragStart;
    QList<Sample> _samples;
    QElapsedTimer _clock;
};

#pragma once

#include "page/video_play/video_play_view_model.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The moc output needs the whole player type for the property below.
Q_MOC_INCLUDE("presentation/widget/player/mpv_player.h")

class MpvPlayer;
class QQuickWindow;
class WakeLock;

// The view side of the local-file player: owns the libmpv player, follows its
// position into the view model, and runs the panel's and the shortcuts' actions.
class VideoPlayScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VideoPlayViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QString logMessage READ logMessage NOTIFY logMessageChanged)
    Q_PROPERTY(int logRefreshkey READ logRefreshkey NOTIFY logMessageChanged)
    // 0 = the video's own ratio, 1 = stretched to the screen area.
    Q_PROPERTY(int videoDisplayMode READ videoDisplayMode NOTIFY displayChanged)
    Q_PROPERTY(double displayVideoAspectRatio READ displayVideoAspectRatio NOTIFY displayChanged)
    Q_PROPERTY(int playSpeed READ playSpeed NOTIFY playSpeedChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QSizeF rootSize READ rootSize WRITE setRootSize NOTIFY rootSizeChanged)

public:
    enum DisplayMode { VideoRatio = 0, Stretched = 1 };
    Q_ENUM(DisplayMode)

    explicit VideoPlayScreenState(QObject *parent = nullptr);
    VideoPlayScreenState(VideoPlayViewModel *viewModel, QObject *parent = nullptr);
    ~VideoPlayScreenState() override;

    VideoPlayViewModel *viewModel() const { return _viewModel; }
    MpvPlayer *player() const { return _player; }
    bool isPlaying() const { return _isPlaying; }
    QString logMessage() const { return _logMessage; }
    int logRefreshkey() const { return _logRefreshkey; }
    int videoDisplayMode() const { return _videoDisplayMode; }
    double displayVideoAspectRatio() const { return _displayVideoAspectRatio; }
    int playSpeed() const { return _playSpeed; }
    bool isFullScreen() const { return _fullScreen; }
    QQuickWindow *window() const { return _window; }
    void setWindow(QQuickWindow *window);
    QSizeF rootSize() const { return _rootSize; }
    void setRootSize(const QSizeF &size);
    WakeLock *wakeLock() const { return _wakeLock; }

    Q_INVOKABLE void start();
    // A file handed to the application from outside (a second launch, an "open with").
    Q_INVOKABLE void onAppLink(const QString &uriText);
    Q_INVOKABLE void initializeVideoPlayer(const QString &path, bool isUriEncoded = false);
    Q_INVOKABLE void openEnglishSubtitle(const QString &path, bool fromUri = false);
    Q_INVOKABLE void openNativeSubtitle(const QString &path, bool fromUri = false);
    QFuture<bool> openSubtitle(const QString &path, bool fromUri, bool english);
    Q_INVOKABLE void setEnglishSubtitleDelay(bool increase);
    Q_INVOKABLE void setNativeSubtitleDelay(bool increase);
    Q_INVOKABLE void setLogMessage(const QString &text);
    Q_INVOKABLE void playerSeekTo(qint64 ms);
    Q_INVOKABLE void playerForward();
    Q_INVOKABLE void playerBackward();
    Q_INVOKABLE void playerPrevSentence();
    Q_INVOKABLE void playerNextSentence();
    Q_INVOKABLE void playerReplaySentence();
    Q_INVOKABLE void ttsSentence();
    Q_INVOKABLE void playerPause();
    Q_INVOKABLE void playerPlayPause();
    Q_INVOKABLE void playerChangeSpeed(int tenths);
    Q_INVOKABLE void toggleDisplayMode();
    Q_INVOKABLE void initDisplayVideoAspectRatio();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void setFullScreen(bool value);
    Q_INVOKABLE void onWindowEvent(const QString &name);

signals:
    void playerChanged();
    void isPlayingChanged();
    void logMessageChanged();
    void displayChanged();
    void playSpeedChanged();
    void fullScreenChanged();
    void windowChanged();
    void rootSizeChanged();
    // Asks the learner whether a subtitle handed from outside is English or translated.
    void subtitleRoleQuestion(const QString &path);
    void errorMessage(const QString &message, const QString &title);

private:
    void _loadVideo(const QString &path, bool isUriEncoded);
    void _videoPlayerListener();
    void _releasePlayer();

    QPointer<VideoPlayViewModel> _viewModel;
    QPointer<MpvPlayer> _player;
    QPointer<QQuickWindow> _window;
    WakeLock *_wakeLock = nullptr;
    bool _isPlaying = false;
    QString _logMessage;
    int _logRefreshkey = 0;
    int _videoDisplayMode = VideoRatio;
    double _videoAspectRatio = 1.0;
    double _displayVideoAspectRatio = 1.0;
    int _playSpeed = 10;
    bool _fullScreen = false;
    QSizeF _rootSize;
};

#pragma once

#include "presentation/page/video_play/video_play_view_model.h"
#include "presentation/base/screen_state.h"
#include "presentation/widget/player/mpv_player.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class PlayerWindow;
class WakeLock;

// The screen of the local-file player (its QML root item): owns the libmpv
// player, follows its position into the view model, and runs the panel's and
// the shortcuts' actions. Its view model comes from the factory
// (viewModelType "VideoPlayViewModel").
class VideoPlayScreenState : public ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VideoPlayViewModel *playViewModel READ playViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QString logMessage READ logMessage NOTIFY logMessageChanged)
    Q_PROPERTY(int logRefreshkey READ logRefreshkey NOTIFY logMessageChanged)
    // "video_ratio" (the video's own ratio) or "stretched" (the ratio of the screen area).
    Q_PROPERTY(QString videoDisplayMode READ videoDisplayMode NOTIFY displayChanged)
    Q_PROPERTY(double displayVideoAspectRatio READ displayVideoAspectRatio NOTIFY displayChanged)
    Q_PROPERTY(int playSpeed READ playSpeed NOTIFY playSpeedChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)
    // The English line's last finished selection: the words in sentence order,
    // each followed by one space, and the words alone. Empty until the first one.
    Q_PROPERTY(QString englishSelection READ englishSelection NOTIFY englishSelected)
    Q_PROPERTY(QStringList englishSelectionWords READ englishSelectionWords NOTIFY englishSelected)

public:
    explicit VideoPlayScreenState(QQuickItem *parent = nullptr);
    ~VideoPlayScreenState() override;

    VideoPlayViewModel *playViewModel() const;
    MpvPlayer *player() const { return _player; }
    bool isPlaying() const { return _isPlaying; }
    QString logMessage() const { return _logMessage; }
    int logRefreshkey() const { return _logRefreshkey; }
    QString videoDisplayMode() const { return _videoDisplayMode; }
    double displayVideoAspectRatio() const { return _displayVideoAspectRatio; }
    int playSpeed() const { return _playSpeed; }
    bool isFullScreen() const;
    QString englishSelection() const { return _englishSelection; }
    QStringList englishSelectionWords() const { return _englishSelectionWords; }
    WakeLock *wakeLock() const { return _wakeLock; }

    Q_INVOKABLE static bool isMediaFile(const QString &path);
    Q_INVOKABLE static bool isSubtitleFile(const QString &path);
    // A file handed to the application from outside (a second launch, an "open with").
    Q_INVOKABLE void onIncomingLink(const QString &uriText);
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
    // The English line hands over a released selection (words each followed by
    // one space); a selection of tip words only never arrives here.
    Q_INVOKABLE void onEnglishSelect(const QString &text);

signals:
    void playerChanged();
    void isPlayingChanged();
    void logMessageChanged();
    void displayChanged();
    void playSpeedChanged();
    void fullScreenChanged();
    // A subtitle file could not be read; its role keeps the subtitle it had.
    void subtitleReadFailed(bool english, const QString &path);
    // A finished selection of the English line, for the lookup to attach to.
    void englishSelected(const QString &text, const QStringList &words);

protected:
    void componentComplete() override;
    void onAppLink(const QString &link) override;
    void onLeftTop() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void _start();
    void _getApplinks();
    void _loadVideo(const QString &path, bool isUriEncoded);
    void _videoPlayerListener();
    void _releasePlayer();
    void _openFailed(MpvPlayer *player, const QString &reason);
    void _askSubtitleRole(const QString &path);

    QPointer<MpvPlayer> _player;
    PlayerWindow *_playerWindow = nullptr;
    WakeLock *_wakeLock = nullptr;
    bool _isPlaying = false;
    QString _logMessage;
    int _logRefreshkey = 0;
    QString _videoDisplayMode = QStringLiteral("video_ratio");
    double _videoAspectRatio = 1.0;
    double _displayVideoAspectRatio = 1.0;
    int _playSpeed = 10;
    QString _englishSelection;
    QStringList _englishSelectionWords;
    QMetaObject::Connection _linkSubscription;
    // Files handed over before the player started, and whether it has.
    QStringList _waiting;
    bool _started = false;
};

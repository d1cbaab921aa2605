#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

struct mpv_handle;
struct mpv_event;
struct MpvWakeupRelay;

// A libmpv core shared between the player and the renderer of its video item:
// the renderer frees its render context before the last owner lets the core go,
// and the core is destroyed off the UI thread, since a stalled stream can hold
// mpv_terminate_destroy for seconds.
using MpvHandlePtr = std::shared_ptr<mpv_handle>;

// One libmpv media player. Options, observed properties and commands are those
// the video views need; the application draws subtitles itself, so mpv's own
// subtitles and OSD stay off. Times are whole milliseconds.
class MpvPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(bool opening READ isOpening NOTIFY openingChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY completedChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 buffer READ buffer NOTIFY bufferChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY aspectRatioChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY aspectRatioChanged)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY playlistCountChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    Q_PROPERTY(bool videoOutputAttached READ isVideoOutputAttached NOTIFY videoOutputAttachedChanged)

public:
    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    bool isReady() const { return static_cast<bool>(_handle); }
    bool isOpening() const { return _opening; }
    bool isLoaded() const { return _loaded; }
    bool isPlaying() const { return _loaded && !_paused; }
    bool isBuffering() const { return _buffering; }
    bool isCompleted() const { return _completed; }
    qint64 position() const { return _position; }
    qint64 duration() const { return _duration; }
    qint64 buffer() const { return _buffer; }
    double volume() const { return _volume; }
    double rate() const { return _rate; }
    double aspectRatio() const { return _aspectRatio; }
    int videoWidth() const { return _videoWidth; }
    int videoHeight() const { return _videoHeight; }
    int playlistCount() const { return _playlistCount; }
    QString address() const { return _address; }
    QString errorString() const { return _errorString; }
    bool isVideoOutputAttached() const { return _videoOutputAttached; }

    MpvHandlePtr handle() const { return _handle; }

    // The protocols libmpv's demuxer may use. A network address must never reach
    // local files, so "file" and "data" are dropped unless the learner chose a
    // local file.
    static QString protocolWhitelist(bool localFile);
    // A local path, a file:// URL, or a network address whose scheme we accept.
    static bool isLocalAddress(const QString &address);

    // Opens a medium: "stop", pause, loadfile, unpause. Emits opened() once the
    // file is loaded, or openFailed() with a reason. Sent only after the render
    // context exists when a video item is attached.
    Q_INVOKABLE void open(const QString &address, bool localFile = true);
    // At the end of the medium, play and play-or-pause start it again from 0.
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void playOrPause();
    // Absolute seek, clamped to [0, duration]: mpv counts a negative absolute
    // target from the end of the file.
    Q_INVOKABLE void seekTo(qint64 ms);
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setRate(double rate);
    // The CA file that https streams are checked against besides the system's
    // store; "" for the system's store alone.
    void setTlsCaFile(const QString &path) { _tlsCaFile = path; }
    QString tlsCaFile() const { return _tlsCaFile; }
    // Switches mpv's own subtitle track off; the application draws its own.
    Q_INVOKABLE void disableSubtitleTrack();
    Q_INVOKABLE QVariant getProperty(const QString &name) const;
    Q_INVOKABLE bool setPropertyValue(const QString &name, const QVariant &value);

    // Video output through the render API: "vo" "libmpv", "vid" "auto" and the
    // given hardware decoding. Until the renderer reports its context, opens wait.
    void attachVideoOutput(const QString &hwdec = QStringLiteral("no"));
    // Called by the video item's renderer (through a queued call) once the render
    // context exists, or is gone again.
    Q_INVOKABLE void setRenderContextReady(bool ready);

    // Lets the core go: unsubscribes from every event and hands the handle to
    // its last owner. The object is unusable afterwards; deleteLater() it.
    void release();

signals:
    void readyChanged();
    void openingChanged();
    void loadedChanged();
    void playingChanged(bool playing);
    void bufferingChanged();
    void completedChanged();
    void positionChanged(qint64 position);
    void durationChanged();
    void bufferChanged();
    void volumeChanged(double volume);
    void rateChanged();
    void aspectRatioChanged(double aspectRatio);
    void playlistCountChanged();
    void addressChanged();
    void errorStringChanged();
    void videoOutputAttachedChanged();
    void opened();
    void openFailed(const QString &reason);
    void endReached();
    void seekFinished();

private:
    void _onWakeup();
    void _handleEvent(const mpv_event *event);
    void _sendOpen();
    void _setOpening(bool value);
    void _fail(const QString &reason);
    void _command(const QStringList &args);

    MpvHandlePtr _handle;
    MpvWakeupRelay *_relay = nullptr;
    bool _opening = false;
    bool _loaded = false;
    bool _paused = true;
    bool _buffering = false;
    bool _completed = false;
    bool _videoOutputAttached = false;
    bool _renderReady = false;
    bool _pendingOpen = false;
    bool _pendingLocal = true;
    bool _wakeupQueued = false;
    qint64 _position = 0;
    qint64 _duration = 0;
    qint64 _buffer = 0;
    double _volume = 100;
    double _rate = 1;
    double _aspectRatio = 1;
    int _videoWidth = 0;
    int _videoHeight = 0;
    int _playlistCount = 0;
    QString _address;
    QString _errorString;
    QString _tlsCaFile;
};

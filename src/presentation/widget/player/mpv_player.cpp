/*
 * Drives one libmpv core from Qt. The constructor configures the core and subscribes to its
 * properties; requests then go out mostly as asynchronous commands and property writes, and the
 * results come back as events. A wakeup from a libmpv thread queues `_onWakeup`, which drains the
 * events on the player's thread into `_handleEvent`, where the cached fields are updated and the
 * signals emitted. Opening has two steps, because `open` may have to wait for the render context
 * before `_sendOpen` passes the address on.
 */
#include "mpv_player.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include "mpv_library.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>

namespace {

// These ids are given to observe_property and come back as `reply_userdata` in the change events.
// They must stay contiguous with PropPause first and PropOther last, because `release` walks that
// range to unsubscribe.
enum ObservedProperty : uint64_t {
    PropPause = 1,
    PropTimePos,
    PropDuration,
    PropPlaylistCount,
    PropVolume,
    PropSpeed,
    PropCoreIdle,
    PropPausedForCache,
    PropDemuxerCacheTime,
    PropVideoOutParams,
    PropEofReached,
    PropIdleActive,
    PropOther,
};


// The deleter of MpvHandlePtr, so it runs on whichever thread drops the last owner. Without an
// application object the core is destroyed in place, and the caller waits for it.
void destroyLater(mpv_handle *h)
{
    if (!h)
        return;
    if (QCoreApplication::instance())
        QThreadPool::globalInstance()->start([h] { MpvLibrary::api().terminate_destroy(h); });
    else
        MpvLibrary::api().terminate_destroy(h);
}

// Truncates to whole milliseconds: 12.3459 seconds gives 12345. NaN, infinity and negative times
// become 0, since converting a non-finite double to an integer is undefined.
qint64 toMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    return static_cast<qint64>(seconds * 1000.0);
}

} // namespace

// Events come from libmpv's threads; one queued call drains them on the UI thread.
struct MpvWakeupRelay
{
    QPointer<MpvPlayer> player;
    // True from the first wakeup until `_onWakeup` begins; ten wakeups in between cost one queued
    // call.
    std::atomic<bool> queued{false};
};

// A failure on the way leaves `_handle` empty and the reason in `_errorString`, which a later
// open() reports through openFailed. The options are set between create and initialize so that the
// core starts up with them.
MpvPlayer::MpvPlayer(QObject *parent) : QObject(parent)
{
    // Loaded at start-up, on a thread of its own; a player made before it is ready waits for it.
    if (!MpvLibrary::waitUntilLoaded()) {
        _errorString = QStringLiteral("libmpv could not be loaded: ") + MpvLibrary::errorString();
        return;
    }
    mpv_handle *h = MpvLibrary::api().create();
    if (!h) {
        _errorString = QStringLiteral("libmpv could not be created");
        return;
    }
    // The result is dropped, so an option that this libmpv does not know is skipped and the player
    // still starts.
    auto opt = [h](const char *name, const char *value) { MpvLibrary::api().set_option_string(h, name, value); };
    // Until attachVideoOutput changes "vo" and "vid", the player decodes no video and plays sound
    // alone.
    opt("vo", "null");
    opt("vid", "no");
    // 33554432 bytes is 32 MiB, set once for data ahead of the position and once for data behind
    // it.
    opt("demuxer-max-bytes", "33554432");
    opt("demuxer-max-back-bytes", "33554432");
    // A starting value; `_sendOpen` replaces it to suit each address.
    opt("demuxer-lavf-o", protocolWhitelist(true).toUtf8().constData());
    // Keeps the core alive with no file loaded, which is its state from here until the first open.
    opt("idle", "yes");
    opt("pause", "yes");
    // At the end mpv pauses on the last frame and keeps the file loaded, with "eof-reached" true.
    // `_completed` and the restart in play() build on this.
    opt("keep-open", "yes");
    opt("audio-display", "no");
    // Without a sound device the film still plays, on a null audio output.
    opt("audio-fallback-to-null", "yes");
    opt("network-timeout", "5");
    // libmpv trusts any https server unless told to check its certificate.
    opt("tls-verify", "yes");
    opt("scale", "bilinear");
    opt("dscale", "bilinear");
    opt("dither", "no");
    opt("correct-downscaling", "no");
    opt("linear-downscaling", "no");
    opt("sigmoid-upscaling", "no");
    opt("hdr-compute-peak", "no");
    // A frame is handed to the renderer at its display time, not ahead of it: the renderer would
    // otherwise sleep in the render call until that time, and the window's UI thread, which waits
    // for the render thread at every frame, would sleep with it.
    opt("video-timing-offset", "0");
    opt("subs-fallback", "yes");
    opt("subs-with-matching-audio", "yes");
    opt("sub-ass", "no");
    opt("sub-visibility", "no");
    opt("secondary-sub-visibility", "no");
    opt("osc", "no");
    opt("osd-level", "0");
    opt("input-default-bindings", "no");
    opt("input-vo-keyboard", "no");
    // The handle has no owner yet, so this path must destroy it by hand.
    if (MpvLibrary::api().initialize(h) < 0) {
        MpvLibrary::api().terminate_destroy(h);
        _errorString = QStringLiteral("libmpv could not be initialised");
        return;
    }
    MpvLibrary::api().request_log_messages(h, "error");

    const struct
    {
        uint64_t id;
        const char *name;
        // Fixes the type behind the event's data pointer: int for a flag, double, int64_t or
        // mpv_node. The casts in `_handleEvent` must match this table.
        mpv_format format;
    } observed[] = {
        {PropPause, "pause", MPV_FORMAT_FLAG},
        {PropTimePos, "time-pos", MPV_FORMAT_DOUBLE},
        {PropDuration, "duration", MPV_FORMAT_DOUBLE},
        {PropPlaylistCount, "playlist-count", MPV_FORMAT_INT64},
        {PropVolume, "volume", MPV_FORMAT_DOUBLE},
        {PropSpeed, "speed", MPV_FORMAT_DOUBLE},
        {PropCoreIdle, "core-idle", MPV_FORMAT_FLAG},
        {PropPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
        {PropDemuxerCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
        {PropVideoOutParams, "video-out-params", MPV_FORMAT_NODE},
        {PropEofReached, "eof-reached", MPV_FORMAT_FLAG},
        {PropIdleActive, "idle-active", MPV_FORMAT_FLAG},
    };
    for (const auto &p : observed)
        MpvLibrary::api().observe_property(h, p.id, p.name, p.format);
    // MPV_FORMAT_NONE asks for a notice of change without the value. All these names share one id.
    for (const char *name : {"playlist", "audio-params", "audio-bitrate", "audio-device",
                             "audio-device-list", "track-list", "sub-text", "secondary-sub-text"})
        MpvLibrary::api().observe_property(h, PropOther, name, MPV_FORMAT_NONE);

    _handle = MpvHandlePtr(h, destroyLater);

    auto *relay = new MpvWakeupRelay;
    relay->player = this;
    _relay = relay;
    // Installed last, since libmpv may call it at once from another thread: the relay must already
    // be filled in and `_handle` set. The callback may not call libmpv itself, so it just queues a
    // call to the player's thread.
    MpvLibrary::api().set_wakeup_callback(
        h,
        [](void *ctx) {
            auto *r = static_cast<MpvWakeupRelay *>(ctx);
            // exchange returns the old value, so true here means a drain is already queued and
            // will pick up this event too.
            if (r->queued.exchange(true))
                return;
            if (MpvPlayer *p = r->player.data())
                QMetaObject::invokeMethod(p, &MpvPlayer::_onWakeup, Qt::QueuedConnection);
        },
        relay);
}

// Covers a player whose owner did not call release(); after a release() the handle is empty and
// this does nothing.
MpvPlayer::~MpvPlayer()
{
    release();
}

// Builds the value of "demuxer-lavf-o". The square brackets keep the commas between protocols from
// being read as the start of a new option. For a network address the list is
// udp,rtp,tcp,tls,http,https,crypto.
QString MpvPlayer::protocolWhitelist(bool localFile)
{
    QStringList protocols{QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("tcp"),
                          QStringLiteral("tls"), QStringLiteral("data"), QStringLiteral("file"),
                          QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("crypto")};
    if (!localFile) {
        protocols.removeAll(QStringLiteral("data"));
        protocols.removeAll(QStringLiteral("file"));
    }
    return QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                          "protocol_whitelist=[%1]")
        .arg(protocols.join(QLatin1Char(',')));
}

// "film.mkv" has no scheme and "C:/film.mkv" parses with the scheme "c", so both are local; an
// "https" address is not.
bool MpvPlayer::isLocalAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // A one-letter scheme is a drive letter, not a protocol.
    return scheme.isEmpty() || scheme == QLatin1String("file") || scheme.size() == 1;
}

// The callback is removed before the relay is deleted, and both before the handle is dropped. A
// second call returns at once.
void MpvPlayer::release()
{
    if (!_handle)
        return;
    mpv_handle *h = _handle.get();
    // mpv_set_wakeup_callback takes the lock the callback runs under: once it
    // returns, no callback is running, so the relay can go.
    MpvLibrary::api().set_wakeup_callback(h, nullptr, nullptr);
    delete _relay;
    _relay = nullptr;
    MpvLibrary::api().unobserve_property(h, 0);
    // Unsubscribing goes by id, so the one call with PropOther drops all the names observed under
    // it.
    for (uint64_t id = PropPause; id <= PropOther; ++id)
        MpvLibrary::api().unobserve_property(h, id);
    const char *stop[] = {"stop", nullptr};
    // Ends playback now, even if the renderer still holds a copy of the handle that keeps the core
    // alive.
    MpvLibrary::api().command_async(h, 0, stop);
    // Destroys the core just when this was the last owner; otherwise `destroyLater` runs when the
    // renderer lets its copy go.
    _handle.reset();
    _pendingOpen = false;
    _setOpening(false);
    emit readyChanged();
}

// Sends a command without waiting. The argument pointers point into `bytes`, so that list is
// filled before they are taken and must outlive the call.
void MpvPlayer::_command(const QStringList &args)
{
    if (!_handle)
        return;
    QList<QByteArray> bytes;
    bytes.reserve(args.size());
    for (const QString &a : args)
        bytes << a.toUtf8();
    std::vector<const char *> argv;
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    // libmpv finds the end of the arguments by this null.
    argv.push_back(nullptr);
    MpvLibrary::api().command_async(_handle.get(), 0, argv.data());
}

void MpvPlayer::open(const QString &address, bool localFile)
{
    if (!_handle) {
        _fail(_errorString.isEmpty() ? QStringLiteral("player released") : _errorString);
        return;
    }
    // With `localFile` false, an address such as "C:/film.mkv" is refused here, before `_address`
    // is replaced or anything is sent to libmpv.
    if (!localFile && isLocalAddress(address)) {
        _fail(QStringLiteral("a network address may not name a local file"));
        return;
    }
    _address = address;
    emit addressChanged();
    _pendingLocal = localFile;
    if (!_errorString.isEmpty()) {
        _errorString.clear();
        emit errorStringChanged();
    }
    // The previous medium counts as gone from this moment, not from when libmpv drops it, so
    // playing is reported false here.
    if (_loaded) {
        _loaded = false;
        emit loadedChanged();
        emit playingChanged(false);
    }
    // Must be set before the file is requested: `_handleEvent` takes a loaded file as the answer
    // to an open only while `_opening` is true.
    _setOpening(true);
    _pendingOpen = true;
    // Without a video item the request goes out at once. With one it waits for
    // setRenderContextReady(true), and a second open() in the meantime replaces the address, so
    // the last one is sent.
    if (!_videoOutputAttached || _renderReady)
        _sendOpen();
}

void MpvPlayer::_sendOpen()
{
    if (!_pendingOpen || !_handle)
        return;
    // Cleared first, so that a render context that is created again does not reload the medium.
    _pendingOpen = false;
    // The protocol list and the CA file are set with the blocking call, so they are in place
    // before "loadfile" is sent.
    MpvLibrary::api().set_property_string(_handle.get(), "demuxer-lavf-o",
                            protocolWhitelist(_pendingLocal).toUtf8().constData());
    MpvLibrary::api().set_property_string(_handle.get(), "tls-ca-file", _tlsCaFile.toUtf8().constData());
    _command({QStringLiteral("stop")});
    setPropertyValue(QStringLiteral("pause"), true);
    _command({QStringLiteral("loadfile"), _address, QStringLiteral("replace")});
    // Pause ends up off, so an opened medium starts without a call to play().
    setPropertyValue(QStringLiteral("pause"), false);
}

// Takes effect once: a second call, even with another `hwdec`, changes nothing. From here on
// open() holds its request until the render context is ready.
void MpvPlayer::attachVideoOutput(const QString &hwdec)
{
    if (!_handle || _videoOutputAttached)
        return;
    MpvLibrary::api().set_option_string(_handle.get(), "hwdec", hwdec.toUtf8().constData());
    MpvLibrary::api().set_option_string(_handle.get(), "vo", "libmpv");
    MpvLibrary::api().set_option_string(_handle.get(), "vid", "auto");
    _videoOutputAttached = true;
    emit videoOutputAttachedChanged();
}

// False sends nothing and stops nothing; it makes later opens wait again.
void MpvPlayer::setRenderContextReady(bool ready)
{
    _renderReady = ready;
    if (ready)
        _sendOpen();
}

void MpvPlayer::play()
{
    // At the end the film rests on its last frame (keep-open), where unpausing
    // would only pause again: it plays again from the start.
    if (_loaded && _completed)
        seekTo(0);
    setPropertyValue(QStringLiteral("pause"), false);
}

void MpvPlayer::pause() { setPropertyValue(QStringLiteral("pause"), true); }

// "cycle" flips the pause state held by mpv, not `_paused`, which lags until the change event
// arrives.
void MpvPlayer::playOrPause()
{
    if (_loaded && _completed) {
        play();
        return;
    }
    _command({QStringLiteral("cycle"), QStringLiteral("pause")});
}

// With a duration of 60000, a target of 75000 becomes 60000 and -500 becomes 0. A duration of 0
// means it is not known, and then just the lower bound applies.
void MpvPlayer::seekTo(qint64 ms)
{
    if (!_handle)
        return;
    qint64 target = std::max<qint64>(0, ms);
    if (_duration > 0)
        target = std::min(target, _duration);
    // Three decimals carry the millisecond exactly: 83456 is sent as "83.456".
    _command({QStringLiteral("seek"), QString::number(target / 1000.0, 'f', 3),
              QStringLiteral("absolute")});
    // Shown at once; the next time-pos report confirms it.
    _completed = false;
    if (_position != target) {
        _position = target;
        emit positionChanged(_position);
    }
}

void MpvPlayer::next() { _command({QStringLiteral("playlist-next")}); }
void MpvPlayer::previous() { _command({QStringLiteral("playlist-prev")}); }

// A request for 130 is sent as 100. `_volume` changes when mpv reports the new value, not here.
void MpvPlayer::setVolume(double volume)
{
    setPropertyValue(QStringLiteral("volume"), std::clamp(volume, 0.0, 100.0));
}

void MpvPlayer::setRate(double rate)
{
    if (rate <= 0)
        return;
    setPropertyValue(QStringLiteral("speed"), rate);
}

void MpvPlayer::disableSubtitleTrack()
{
    setPropertyValue(QStringLiteral("sid"), QStringLiteral("no"));
}

// Blocks until libmpv answers. The value comes as text whatever its type, a flag as "yes" or "no".
// Without a core, or when libmpv refuses, the result is an invalid QVariant.
QVariant MpvPlayer::getProperty(const QString &name) const
{
    if (!_handle)
        return {};
    char *value = nullptr;
    if (MpvLibrary::api().get_property(_handle.get(), name.toUtf8().constData(), MPV_FORMAT_STRING, &value) < 0)
        return {};
    QString s = QString::fromUtf8(value);
    // The string was allocated by libmpv, so it must go back through libmpv's own free.
    MpvLibrary::api().free(value);
    return s;
}

// The type held by the QVariant picks the format: true goes as a flag of 1, 1.5 as a double.
// libmpv copies the value, so passing the address of a local is fine. True means the request was
// accepted, not that the property has changed.
bool MpvPlayer::setPropertyValue(const QString &name, const QVariant &value)
{
    if (!_handle)
        return false;
    const QByteArray key = name.toUtf8();
    int rc = 0;
    switch (value.typeId()) {
    case QMetaType::Bool: {
        int flag = value.toBool() ? 1 : 0;
        rc = MpvLibrary::api().set_property_async(_handle.get(), 0, key.constData(), MPV_FORMAT_FLAG, &flag);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: {
        int64_t v = value.toLongLong();
        rc = MpvLibrary::api().set_property_async(_handle.get(), 0, key.constData(), MPV_FORMAT_INT64, &v);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double v = value.toDouble();
        rc = MpvLibrary::api().set_property_async(_handle.get(), 0, key.constData(), MPV_FORMAT_DOUBLE, &v);
        break;
    }
    // Any other type is sent as text for mpv to parse. For a string, libmpv expects a pointer to
    // the char pointer.
    default: {
        QByteArray v = value.toString().toUtf8();
        const char *p = v.constData();
        rc = MpvLibrary::api().set_property_async(_handle.get(), 0, key.constData(), MPV_FORMAT_STRING, &p);
        break;
    }
    }
    return rc >= 0;
}

void MpvPlayer::_setOpening(bool value)
{
    if (_opening == value)
        return;
    _opening = value;
    emit openingChanged();
}

// openFailed comes last, when `opening` is already false and `errorString` holds the reason for
// its handlers to read.
void MpvPlayer::_fail(const QString &reason)
{
    _pendingOpen = false;
    _setOpening(false);
    _errorString = reason;
    emit errorStringChanged();
    qDebug().noquote() << "video open failed:" << reason;
    emit openFailed(reason);
}

void MpvPlayer::_onWakeup()
{
    // Cleared before draining: an event that arrives during the loop then queues another call.
    // Cleared afterwards, an event landing behind the last wait_event could sit unseen until the
    // next wakeup. The relay is null when release() ran while this call was queued.
    if (_relay)
        _relay->queued.store(false);
    // The handle is tested on each round because a slot run by an event may call release(). The
    // timeout of 0 keeps wait_event from blocking, and an event stays valid just until the next
    // wait_event.
    while (_handle) {
        mpv_event *event = MpvLibrary::api().wait_event(_handle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        _handleEvent(event);
    }
}

void MpvPlayer::_handleEvent(const mpv_event *event)
{
    switch (event->event_id) {
    case MPV_EVENT_FILE_LOADED:
        // A file loaded outside an open, such as the next playlist entry, does not emit opened()
        // again.
        if (_opening) {
            _loaded = true;
            _completed = false;
            _setOpening(false);
            emit loadedChanged();
            emit playingChanged(isPlaying());
            emit opened();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event->data);
        // An error counts as a failed open only while one is under way. The "stop" sent by
        // `_sendOpen` ends the old medium with a different reason, so it does not fail the new
        // one.
        if (end->reason == MPV_END_FILE_REASON_ERROR && _opening)
            _fail(QString::fromUtf8(MpvLibrary::api().error_string(end->error)));
        else if (end->reason == MPV_END_FILE_REASON_EOF)
            emit endReached();
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        emit seekFinished();
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *msg = static_cast<const mpv_event_log_message *>(event->data);
        qDebug().noquote() << "mpv" << msg->prefix << QString::fromUtf8(msg->text).trimmed();
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *prop = static_cast<const mpv_event_property *>(event->data);
        // False when the property is unavailable, as times are with no file loaded. Pause then
        // counts as true and times as 0, while volume and speed keep their last value.
        const bool has = prop->format != MPV_FORMAT_NONE && prop->data;
        switch (event->reply_userdata) {
        case PropPause: {
            // Playing depends on `_loaded` as well, so unpausing with no medium loaded changes
            // `_paused` but emits nothing.
            const bool wasPlaying = isPlaying();
            _paused = has ? *static_cast<int *>(prop->data) != 0 : true;
            if (wasPlaying != isPlaying())
                emit playingChanged(isPlaying());
            break;
        }
        case PropTimePos: {
            const qint64 p = has ? toMs(*static_cast<double *>(prop->data)) : 0;
            // Compared in milliseconds: reports of 1.2001 and 1.2004 seconds both give 1200 and
            // emit once. A report equal to the target that seekTo already showed emits nothing.
            if (p != _position) {
                _position = p;
                emit positionChanged(p);
            }
            break;
        }
        case PropDuration: {
            const qint64 d = has ? toMs(*static_cast<double *>(prop->data)) : 0;
            if (d != _duration) {
                _duration = d;
                emit durationChanged();
            }
            break;
        }
        case PropPlaylistCount: {
            const int c = has ? static_cast<int>(*static_cast<int64_t *>(prop->data)) : 0;
            if (c != _playlistCount) {
                _playlistCount = c;
                emit playlistCountChanged();
            }
            break;
        }
        case PropVolume:
            if (has && *static_cast<double *>(prop->data) != _volume) {
                _volume = *static_cast<double *>(prop->data);
                emit volumeChanged(_volume);
            }
            break;
        case PropSpeed:
            if (has && *static_cast<double *>(prop->data) != _rate) {
                _rate = *static_cast<double *>(prop->data);
                emit rateChanged();
            }
            break;
        case PropPausedForCache: {
            const bool b = has && *static_cast<int *>(prop->data) != 0;
            if (b != _buffering) {
                _buffering = b;
                emit bufferingChanged();
            }
            break;
        }
        case PropDemuxerCacheTime: {
            // A time in the medium up to which data is cached, on the same scale as `_position`,
            // not an amount of data.
            const qint64 b = has ? toMs(*static_cast<double *>(prop->data)) : 0;
            if (b != _buffer) {
                _buffer = b;
                emit bufferChanged();
            }
            break;
        }
        case PropEofReached: {
            const bool b = has && *static_cast<int *>(prop->data) != 0;
            if (b != _completed) {
                _completed = b;
                emit completedChanged();
            }
            break;
        }
        case PropVideoOutParams: {
            // These stand when there is no video, so losing the picture resets the ratio to 1 and
            // the size to 0 by 0.
            double aspect = 1.0;
            int w = 0, hgt = 0;
            if (has && prop->format == MPV_FORMAT_NODE) {
                const auto *node = static_cast<const mpv_node *>(prop->data);
                if (node->format == MPV_FORMAT_NODE_MAP) {
                    // Keys and values are parallel arrays. The format is tested before the union
                    // is read, since it tells which member is set. With "dw" 1920 and "dh" 1080
                    // the size becomes 1920 by 1080.
                    for (int i = 0; i < node->u.list->num; ++i) {
                        const char *key = node->u.list->keys[i];
                        const mpv_node &v = node->u.list->values[i];
                        if (!strcmp(key, "aspect") && v.format == MPV_FORMAT_DOUBLE && v.u.double_ > 0)
                            aspect = v.u.double_;
                        else if (!strcmp(key, "dw") && v.format == MPV_FORMAT_INT64)
                            w = static_cast<int>(v.u.int64);
                        else if (!strcmp(key, "dh") && v.format == MPV_FORMAT_INT64)
                            hgt = static_cast<int>(v.u.int64);
                    }
                }
            }
            // One signal serves the ratio and both sizes, so it must fire when the size alone
            // changes, as from 1920 by 1080 to 1280 by 720.
            if (aspect != _aspectRatio || w != _videoWidth || hgt != _videoHeight) {
                _aspectRatio = aspect;
                _videoWidth = w;
                _videoHeight = hgt;
                emit aspectRatioChanged(aspect);
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

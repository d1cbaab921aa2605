/*
 * Asks a screen-saver service on the session bus to hold off while a lock is wanted, and gives the
 * lock back afterwards. setActive records the wish, and _sync compares it with the cookie held,
 * sending Inhibit or UnInhibit when they differ. A successful answer runs _sync again, so quick
 * switching settles on the last wish without overlapping calls.
 */
#include "page/video_play/wake_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

WakeLock::WakeLock(QObject *parent, const QString &service)
    : QObject(parent)
    , _service(service)
{}

WakeLock::~WakeLock()
{
    if (_cookie != 0) {
        QDBusMessage call = QDBusMessage::createMethodCall(_service, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << _cookie;
        // NoBlock sends the release without waiting for a reply, as this object is going away.
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    }
}

void WakeLock::setActive(bool active)
{
    if (_wanted == active)
        return;
    _wanted = active;
    _sync();
}

// One call in flight at a time; when it answers, the wanted state is applied again.
void WakeLock::_sync()
{
    if (_pending)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The wish stays recorded without a bus; the next change of it tries again.
    if (!bus.isConnected())
        return;
    if (_wanted && _cookie == 0) {
        QDBusMessage call = QDBusMessage::createMethodCall(_service, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("V E S K Player") << QStringLiteral("Playing a video");
        _pending = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            _pending = false;
            QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) {
                qDebug() << "wake lock unavailable:" << reply.error().name();
                return; // no retry: the desktop has no such service
            }
            _cookie = reply.value();
            emit cookieChanged(_cookie);
            // The wish may have changed meanwhile. After setActive(true) and a quick
            // setActive(false), the second _sync stopped at _pending, so this one sends the
            // UnInhibit.
            _sync();
        });
    } else if (!_wanted && _cookie != 0) {
        QDBusMessage call = QDBusMessage::createMethodCall(_service, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << _cookie;
        _pending = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            _pending = false;
            // The reply is not read: the cookie is given up whether or not the service reported an
            // error.
            _cookie = 0;
            emit cookieChanged(0);
            _sync();
        });
    }
}

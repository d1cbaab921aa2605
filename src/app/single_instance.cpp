/*
 * Decides whether a launch becomes the listening process or passes its arguments to the one
 * already running. start() makes the socket's folder private, takes a lock file, tries _forward()
 * if a socket file exists, and otherwise goes on to _listen(). On the listening side _accept()
 * reads one line of JSON per connection, answers it and turns the array into signals.
 */
#include "app/single_instance.h"

#include "core/util/log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 3000;
// The running instance has taken the connection: it is alive, only perhaps busy
// (opening a film, a loaded machine). Giving up sooner would report a failure
// for arguments it goes on to open.
constexpr int kAnswerTimeoutMs = 20000;
constexpr qint64 kMaxMessage = 1 << 20;
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent) : QObject(parent), _path(std::move(socketPath))
{
    connect(&_server, &QLocalServer::newConnection, this, &SingleInstance::_accept);
}

SingleInstance::~SingleInstance()
{
    if (_server.isListening())
        _server.close();
}

QString SingleInstance::defaultSocketPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The user's id keeps users apart in the shared temporary folder: id 1000 gets
    // vesk-player-1000/vesk-player/instance below it.
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::temp().filePath(QStringLiteral("vesk-player-%1").arg(getuid()));
    return QDir(base).filePath(QStringLiteral("vesk-player/instance"));
}

SingleInstance::Role SingleInstance::start(const QStringList &arguments)
{
    const QString dir = QFileInfo(_path).absolutePath();
    if (!QDir().mkpath(dir) || ::chmod(QFile::encodeName(dir).constData(), 0700) != 0) {
        _error = QStringLiteral("cannot make the private folder ") + dir;
        return Role::Failed;
    }
    // The folder must be ours alone, or another user could pose as the instance.
    struct stat info{};
    // The mask picks the bits of group and others: 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != getuid()
        || (info.st_mode & 077) != 0) {
        _error = QStringLiteral("the folder ") + dir + QStringLiteral(" is not private to this user");
        return Role::Failed;
    }
    // Two launches at once must not both decide to listen.
    QLockFile lock(_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(kTimeoutMs)) {
        _error = QStringLiteral("another launch holds ") + lock.fileName();
        return Role::Failed;
    }
    if (QFileInfo::exists(_path)) {
        if (_forward(arguments))
            return Role::Forwarded;
        // An empty _error means that nobody accepted the connection, so this launch may take the
        // path over. With a text, an instance was reached and its socket must stay.
        if (!_error.isEmpty())
            return Role::Failed;
    }
    return _listen() ? Role::Primary : Role::Failed;
}

bool SingleInstance::_forward(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(_path);
    if (!socket.waitForConnected(kTimeoutMs))
        return false; // nobody listens: a stale socket
    // Compact JSON escapes line breaks inside strings, so the only raw one is the end mark the
    // receiver waits for.
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        _error = QStringLiteral("the running instance did not take the arguments");
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) {
            _error = QStringLiteral("the running instance did not answer");
            return false;
        }
    }
    if (socket.readLine().trimmed() != "ok") {
        _error = QStringLiteral("the running instance refused the arguments");
        return false;
    }
    return true;
}

bool SingleInstance::_listen()
{
    // A socket file left by an ended process would make listen() fail. start() still holds the
    // lock here, so no other launch is between its check and its own listen().
    QLocalServer::removeServer(_path);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(_path)) {
        _error = QStringLiteral("cannot listen on ") + _path + QStringLiteral(": ") + _server.errorString();
        return false;
    }
    return true;
}

void SingleInstance::_accept()
{
    while (QLocalSocket *socket = _server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessage) {
                socket->abort();
                return;
            }
            // A message can arrive in pieces; the bytes stay in the socket until a later readyRead
            // completes the line.
            if (!socket->canReadLine())
                return;
            const QJsonDocument doc = QJsonDocument::fromJson(socket->readLine());
            if (!doc.isArray()) {
                socket->write("bad\n");
                socket->disconnectFromServer();
                return;
            }
            // Answered and flushed before the signals: a slot that runs long in this thread would
            // otherwise keep the other launch waiting.
            socket->write("ok\n");
            socket->flush();
            const QJsonArray args = doc.array();
            // An empty array gives one activationRequested; ["a","b"] gives argumentReceived
            // twice, in that order.
            if (args.isEmpty())
                emit activationRequested();
            for (const auto &a : args)
                if (a.isString())
                    emit argumentReceived(a.toString());
            socket->disconnectFromServer();
        });
    }
}

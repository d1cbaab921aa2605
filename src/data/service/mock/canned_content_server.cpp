/*
 * Serves files from one folder over HTTP on the loopback address, from a thread of its own.
 * CannedContentServer is the outer face: start() creates the listening server, moves it to the
 * thread and waits for its port. The listener caps the number of open sockets and gives each
 * accepted one a CannedConnection, which reads the request head, resolves the path under the root
 * and streams the file or a byte range of it. Sockets, timers and files are used on the server's
 * thread, so the outer object reaches them only through blocking queued calls.
 */
#include "data/service/mock/canned_content_server.h"

#include "core/util/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Checked only while the blank line that ends the head has not arrived.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;

// The bytes before the first `separator`, or all of them when there is none.
QByteArray before(const QByteArray &bytes, const char *separator)
{
    const qsizetype at = bytes.indexOf(separator);
    return at < 0 ? bytes : bytes.left(at);
}

QByteArray contentType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("mp4"))
        return "video/mp4";
    return "application/octet-stream";
}

} // namespace

// One client's request: its head is read, the file found, and the answer
// streamed in chunks as the socket takes them. Every answer closes the
// connection; the player and the image views open a new one per request.
// The head must be whole by its deadline, however the client trickles it; after
// that only the answer's progress keeps the connection, never what the client
// sends.
class CannedConnection : public QObject
{
public:
    // The socket is the parent, so deleting the socket also deletes this object with its file and
    // timers.
    CannedConnection(QTcpSocket *socket, QString root, const CannedContentServer::Limits &limits)
        : QObject(socket), _socket(socket), _root(std::move(root))
    {
        _headDeadline.setSingleShot(true);
        _headDeadline.setInterval(limits.headDeadlineMs);
        _idle.setSingleShot(true);
        _idle.setInterval(limits.idleMs);
        // Either timer aborts the socket; the disconnected signal then schedules its deletion.
        connect(&_headDeadline, &QTimer::timeout, _socket, &QTcpSocket::abort);
        connect(&_idle, &QTimer::timeout, _socket, &QTcpSocket::abort);
        connect(_socket, &QTcpSocket::readyRead, this, &CannedConnection::_read);
        connect(_socket, &QTcpSocket::bytesWritten, this, &CannedConnection::_feed);
        connect(_socket, &QTcpSocket::disconnected, _socket, &QObject::deleteLater);
        _headDeadline.start();
    }

private:
    void _read()
    {
        if (_answered) {
            // Drained and dropped without touching the idle timer, so a client cannot keep the
            // connection open by sending.
            _socket->readAll();
            return;
        }
        _head += _socket->readAll();
        // The head may come in several pieces, so the search covers everything gathered so far.
        const qsizetype end = _head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (_head.size() > kMaxHeadBytes)
                _fail(431, "Request Header Fields Too Large");
            return;
        }
        // Set before answering, so that bytes arriving later are not taken for more of the head.
        _answered = true;
        _headDeadline.stop();
        _idle.start();
        _answer(_head.left(end));
    }

    void _answer(const QByteArray &head)
    {
        // "GET /a.png HTTP/1.1" gives three parts; an extra space gives four and is answered with
        // 400.
        const QList<QByteArray> line = before(head, "\r\n").split(' ');
        if (line.size() != 3 || !line[2].startsWith("HTTP/1."))
            return _fail(400, "Bad Request");
        const QByteArray method = line[0];
        if (method != "GET" && method != "HEAD")
            return _fail(405, "Method Not Allowed");
        const QString file = _fileOf(line[1]);
        if (file.isEmpty())
            return _fail(404, "Not Found");

        _file.setFileName(file);
        if (!_file.open(QIODevice::ReadOnly))
            return _fail(404, "Not Found");
        const qint64 size = _file.size();
        qint64 from = 0;
        qint64 to = size - 1;
        // Takes a single range only: "bytes=0-1,5-6" does not match, and the whole file goes out
        // with 200.
        static const QRegularExpression range(QStringLiteral("(?im)^range:[ \\t]*bytes=(\\d*)-(\\d*)[ \\t]*$"));
        const auto m = range.match(QString::fromLatin1(head));
        // "bytes=-" names neither end and counts as no range.
        const bool partial = m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty());
        if (partial) {
            // For a file of 1000 bytes, "bytes=-200" gives 800 to 999, and "bytes=-5000" is held
            // at 0 and gives the whole file.
            if (m.captured(1).isEmpty()) {
                // The last n bytes.
                from = std::max<qint64>(0, size - m.captured(2).toLongLong());
            } else {
                // With 1000 bytes, "bytes=500-" runs to 999 and "bytes=900-2000" is cut to 900 to
                // 999.
                from = m.captured(1).toLongLong();
                if (!m.captured(2).isEmpty())
                    to = std::min(size - 1, m.captured(2).toLongLong());
            }
            // "bytes=1000-" on 1000 bytes starts past the end. An empty file refuses every range
            // here, since from is never below 0.
            if (from >= size || from > to) {
                _file.close();
                return _fail(416, "Range Not Satisfiable",
                             "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
            }
        }
        QByteArray reply = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        if (partial)
            reply += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                     + QByteArray::number(size) + "\r\n";
        reply += "Content-Type: " + contentType(file) + "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n";
        // Both ends are inclusive: 500 to 999 is 999 - 500 + 1 = 500 bytes.
        reply += "Content-Length: " + QByteArray::number(size == 0 ? 0 : to - from + 1) + "\r\n\r\n";
        _socket->write(reply);
        // HEAD announces the length but sends no body. With the file closed, later calls of _feed
        // stop early.
        if (method == "HEAD" || size == 0) {
            _file.close();
            _socket->disconnectFromHost();
            return;
        }
        _file.seek(from);
        _left = to - from + 1;
        _feed();
    }

    // The file under the root that a request's path names, or "" for none: a
    // path that climbs out of the root (also through a link) names nothing.
    QString _fileOf(const QByteArray &target) const
    {
        const QByteArray path = before(target, "?");
        if (!path.startsWith('/'))
            return {};
        // Decoded before the checks, so "/a%2F..%2Fb" is judged as "/a/../b" and refused.
        const QString decoded = QUrl::fromPercentEncoding(path);
        if (decoded.contains(QChar(0)) || decoded.contains(QLatin1Char('\\')))
            return {};
        const QStringList segments = decoded.mid(1).split(QLatin1Char('/'));
        // Empty segments also rule out "/" alone, doubled slashes and a trailing one.
        for (const QString &segment : segments)
            if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
                return {};
        const QFileInfo info(QDir(_root).filePath(segments.join(QLatin1Char('/'))));
        // Both sides are resolved, since the root itself may lie behind a link. The slash added in
        // the comparison keeps a root "/x/img" from admitting "/x/img2/a.png".
        const QString root = QFileInfo(_root).canonicalFilePath();
        const QString real = info.canonicalFilePath();
        if (root.isEmpty() || real.isEmpty() || !info.isFile() || !real.startsWith(root + QLatin1Char('/')))
            return {};
        return real;
    }

    void _feed()
    {
        // Runs on every bytesWritten, so the connection is cut only when the client takes nothing
        // for the whole idle time.
        _idle.start();
        if (!_file.isOpen())
            return;
        // Stops once 4 * 64 KiB = 256 KiB wait in the socket, so a large film is not loaded into
        // memory; bytesWritten resumes it.
        while (_left > 0 && _socket->bytesToWrite() < 4 * kChunkBytes) {
            const QByteArray chunk = _file.read(std::min(_left, kChunkBytes));
            if (chunk.isEmpty()) {
                // The file shrank under the answer: end it short rather than pad it.
                _socket->abort();
                return;
            }
            _left -= chunk.size();
            _socket->write(chunk);
        }
        if (_left == 0) {
            _file.close();
            // Closes only after the buffered bytes are written, unlike abort.
            _socket->disconnectFromHost();
        }
    }

    void _fail(int status, const QByteArray &reason, const QByteArray &extra = {})
    {
        // Repeated here because the 431 answer comes from _read before the head is whole.
        _answered = true;
        _headDeadline.stop();
        _idle.start();
        _socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extra
                       + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        _socket->disconnectFromHost();
    }

    QTcpSocket *_socket;
    QString _root;
    QByteArray _head;
    bool _answered = false;
    QFile _file;
    qint64 _left = 0;
    QTimer _headDeadline;
    QTimer _idle;
};

// Accepts connections up to a cap and pauses at it. Accepting resumes when a counted socket is
// destroyed or the wait after an accept error ends.
class CannedFileServer : public QTcpServer
{
public:
    CannedFileServer(QString root, CannedContentServer::Limits limits) : _root(std::move(root)), _limits(limits)
    {
        // Qt stops accepting after an accept error and never starts again by itself.
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            Log::e(QStringLiteral("The canned content server could not accept a connection (") + errorString()
                   + QStringLiteral("); it listens again shortly"));
            // Keeps a connection that closes in the meantime from resuming before the delay is
            // over.
            _acceptFailed = true;
            QTimer::singleShot(_limits.acceptRetryMs, this, [this] {
                _acceptFailed = false;
                _resumeIfFree();
            });
        });
    }

    // Runs on the server's thread.
    quint16 listenOnLoopback()
    {
        // Port 0 lets the system pick a free one; a returned 0 means listening failed.
        return listen(QHostAddress::LocalHost, 0) ? serverPort() : 0;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Qt accepts the whole backlog at once: past the cap a client hears why it is
        // turned away, and accepting pauses so that later ones wait in the backlog.
        if (_open >= _limits.maxConnections) {
            pauseAccepting();
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            // The disconnect may already be complete, so deletion is requested here too; asking
            // twice does no harm.
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
            return;
        }
        // Only sockets past the cap check are counted, and each is given back on destruction,
        // matching this increment once.
        ++_open;
        connect(socket, &QObject::destroyed, this, [this] {
            --_open;
            _resumeIfFree();
        });
        new CannedConnection(socket, _root, _limits);
        if (_open >= _limits.maxConnections)
            pauseAccepting();
    }

private:
    void _resumeIfFree()
    {
        if (!_acceptFailed && _open < _limits.maxConnections && isListening())
            resumeAccepting();
    }

    QString _root;
    CannedContentServer::Limits _limits;
    int _open = 0;
    bool _acceptFailed = false;
};

CannedContentServer::CannedContentServer(QString folder, QObject *parent)
    : CannedContentServer(std::move(folder), Limits{}, parent)
{
}

CannedContentServer::CannedContentServer(QString folder, Limits limits, QObject *parent)
    : QObject(parent), _folder(std::move(folder)), _limits(limits)
{
    _thread.setObjectName(QStringLiteral("canned content"));
}

CannedContentServer::~CannedContentServer()
{
    // The server must be deleted on its own thread, and before quit(): without a running event
    // loop the blocking call would never return.
    if (_server)
        QMetaObject::invokeMethod(_server, [server = _server] { delete server; }, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

bool CannedContentServer::start()
{
    // After a failure the port is still 0, so another call tries again with the same server and
    // thread.
    if (_port != 0)
        return true;
    if (!_server) {
        // Created without a parent, because Qt does not move an object that has one to another
        // thread.
        _server = new CannedFileServer(_folder, _limits);
        _server->moveToThread(&_thread);
        _thread.start();
    }
    quint16 port = 0;
    // Blocks because the lambda writes to a local variable. Calling start() from the server's
    // thread would deadlock.
    QMetaObject::invokeMethod(_server, [this, &port] { port = _server->listenOnLoopback(); },
                              Qt::BlockingQueuedConnection);
    _port = port;
    if (_port == 0)
        Log::e(QStringLiteral("The canned images and films cannot be served: no port on 127.0.0.1"));
    else
        Log::i(QStringLiteral("Canned images and films served at ") + address());
    return _port != 0;
}

QString CannedContentServer::address() const
{
    // Names port 0 until start() has succeeded.
    return QStringLiteral("http://127.0.0.1:%1/").arg(_port);
}

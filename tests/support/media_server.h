/*
 * Serves one in-memory file over a minimal HTTP/1.1 exchange, plain or encrypted. Both start
 * methods go through listenOn(), which passes incoming sockets to take(); that collects bytes
 * until a request head is complete and calls answer(). The mode is read per request, so a test can
 * change it while the server runs. Sockets and the listening server are children of this object
 * and go with it.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <memory>

// A film server on 127.0.0.1 for the player tests: serves one file at every
// path with byte ranges (206 and Content-Range), so that libmpv can seek in
// it; or answers 404; or takes connections and never answers. Over TLS when
// given a certificate and its key.
class MediaServer : public QObject
{
public:
    enum class Mode { Serve, NotFound, Silent };

    explicit MediaServer(const QString &file, QObject *parent = nullptr) : QObject(parent)
    {
        // An unreadable file leaves the data empty, and requests in Serve mode then get 416.
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            _data = f.readAll();
    }

    bool start() { return listenOn(std::make_unique<QTcpServer>()); }

    bool startTls(const QSslCertificate &certificate, const QSslKey &key)
    {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        return listenOn(std::move(server));
    }

    QString url(const QString &path = QStringLiteral("/clip.mp4")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(_tls ? "https" : "http").arg(_port).arg(path);
    }

    Mode mode = Mode::Serve;
    int requests() const { return _requests; }
    int partialAnswers() const { return _partial; }

private:
    bool listenOn(std::unique_ptr<QTcpServer> server)
    {
        // Taken from the server's real type, so url() gives the scheme that matches the start
        // method used.
        _tls = qobject_cast<QSslServer *>(server.get()) != nullptr;
        _server = server.release();
        _server->setParent(this);
        if (!_server->listen(QHostAddress::LocalHost, 0))
            return false;
        _port = _server->serverPort();
        connect(_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = _server->nextPendingConnection())
                take(socket);
        });
        return true;
    }

    void take(QTcpSocket *socket)
    {
        socket->setParent(this);
        // Lives as long as the connected lambda and keeps a head that arrives in pieces across
        // readyRead signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->remove(0, end + 4);
            // Counted before the mode is looked at, so unanswered and 404 requests count too.
            ++_requests;
            answer(socket, head);
        });
    }

    void answer(QTcpSocket *socket, const QByteArray &head)
    {
        if (mode == Mode::Silent)
            return;
        if (mode == Mode::NotFound) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const qint64 size = _data.size();
        qint64 from = 0;
        qint64 to = size - 1;
        bool partial = false;
        // With 1000 bytes, "bytes=200-" gives 200 to 999, and "bytes=900-2000" is cut to 900 to
        // 999.
        static const QRegularExpression range(QStringLiteral("(?im)^range:\\s*bytes=(\\d*)-(\\d*)"));
        const auto m = range.match(QString::fromLatin1(head));
        if (m.hasMatch()) {
            partial = true;
            if (!m.captured(1).isEmpty())
                from = m.captured(1).toLongLong();
            if (!m.captured(2).isEmpty())
                to = std::min(size - 1, m.captured(2).toLongLong());
        }
        // A start at or past the end has nothing to send: "bytes=1000-" on 1000 bytes gets 416.
        if (from >= size || from > to) {
            socket->write(QStringLiteral("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */%1\r\n"
                                         "Content-Length: 0\r\nConnection: close\r\n\r\n")
                              .arg(size)
                              .toLatin1());
            socket->disconnectFromHost();
            return;
        }
        QByteArray reply = partial ? QByteArray("HTTP/1.1 206 Partial Content\r\n") : QByteArray("HTTP/1.1 200 OK\r\n");
        if (partial) {
            ++_partial;
            reply += QStringLiteral("Content-Range: bytes %1-%2/%3\r\n").arg(from).arg(to).arg(size).toLatin1();
        }
        reply += "Accept-Ranges: bytes\r\nContent-Type: video/mp4\r\nConnection: close\r\n";
        // Both ends are inclusive, hence the + 1: 200 to 999 is 800 bytes.
        reply += "Content-Length: " + QByteArray::number(to - from + 1) + "\r\n\r\n";
        socket->write(reply);
        socket->write(_data.mid(from, to - from + 1));
        // Closes after the pending bytes are written, so the end of the file is not cut off.
        socket->disconnectFromHost();
    }

    QByteArray _data;
    QTcpServer *_server = nullptr;
    quint16 _port = 0;
    bool _tls = false;
    int _requests = 0;
    int _partial = 0;
};

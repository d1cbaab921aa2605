#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>

// One request as the fake server received it.
struct FakeRequest
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QJsonObject json() const;
};

struct FakeReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    int delayMs = 0;
    // When set, the answer waits until this future has finished: a test holds an answer back
    // across whatever it does meanwhile, then lets it go.
    std::optional<QFuture<void>> heldUntil;

    static FakeReply json(const QJsonValue &value, int status = 200);
    static FakeReply envelope(const QJsonValue &value, bool isSuccess = true, const QJsonValue &message = {});
    // The movie-source server answers its JSON with a text content type.
    static FakeReply text(const QByteArray &body, int status = 200);
    static FakeReply withStatus(int status);
};

// An in-process API server and movie-source server on 127.0.0.1 (port 0) that
// answers every endpoint of the application with its envelope. Tests replace
// single handlers to shape statuses, bodies and delays.
class FakeApiServer : public QAbstractHttpServer
{
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    explicit FakeApiServer(QObject *parent = nullptr);

    // Starts listening; false when no port could be had.
    bool start();
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    // The movie-source server's address on the same port (no trailing slash).
    QString makhzanAddress() const;

    // A path ending in "*" matches every path with that prefix. A later handler
    // for the same method and path replaces the earlier one.
    void on(const QByteArray &method, const QString &path, Handler handler);

    QList<FakeRequest> requests() const;
    QList<FakeRequest> requestsTo(const QString &path) const;
    int countOf(const QString &path) const { return int(requestsTo(path).size()); }
    void clearRequests();

    // A JWT (unsigned signature) with the given payload.
    static QString makeJwt(const QJsonObject &payload);
    static QString makeToken(qint64 expiresInSeconds, const QJsonObject &claims = {});

    // Account state behind the default handlers.
    QString accessToken;       // what protected calls accept when requireToken is set
    QString refreshToken;      // what the refresh call accepts
    QString userId = QStringLiteral("user-42");
    bool requireToken = false; // catalogue calls answer 401 without the current access token
    int refreshStatus = 200;   // status of the refresh call; 200 follows the refresh rules
    int refreshDelayMs = 0;
    int refreshCount = 0;
    QByteArray publicKeyPem;   // the movie-source server encrypts its addresses with it
    QList<QPair<int, QString>> baseAddresses{{1, QStringLiteral("https://cdn.example.org/films/")}};

    // Encrypts with publicKeyPem (PKCS#1 v1.5) and encodes in Base64.
    QString encrypt64(const QByteArray &plain) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void installDefaults();
    FakeReply issueTokens();
    bool authorised(const FakeRequest &request) const;

    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };
    QList<Route> _routes;
    QList<FakeRequest> _requests;
    mutable QMutex _mutex;
    quint16 _port = 0;
    int _issued = 0;
};

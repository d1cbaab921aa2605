/*
 * Answers HTTP calls in-process from a table of handlers that tests can override, and logs what
 * came in. The constructor installs the default routes and start() binds a port. handleRequest()
 * then records a call, picks the first matching route, runs its handler and writes the reply at
 * once, after a delay, or when a future finishes. The default handlers share the public token
 * fields: a login or refresh replaces them, and the guarded catalogue calls compare against their
 * current values. _mutex covers the route table and the request log, not those fields.
 */
#include "support/fake_api_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

// The result is compared byte for byte with the method given to on(), so a verb not listed here
// matches a route only if that route was registered as "UNKNOWN".
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    default: return "UNKNOWN";
    }
}

QByteArray compact(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Null, a string or a number has no object form: toObject() gives an empty object and the text
    // becomes {}.
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QString base64Url(const QByteArray &bytes)
{
    // JWT parts use the URL-safe alphabet without padding, so a single byte gives two characters
    // and no trailing "==".
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The id goes into both "i" and the English title, so a test can tell which default call an entry
// came from: 1 and 2 for GetRecent, 3 for search, 4 and 5 for pagedsearch.
QJsonObject samplePost(int id)
{
    return QJsonObject{
        {"i", id},
        {"t", QJsonObject{{"l", QStringLiteral("فیلم")}, {"e", QStringLiteral("Sample Film %1").arg(id)}}},
        {"p", QJsonObject{{"e", "A plot."}}},
        {"f", QJsonObject{{"y", 2001}, {"a", 0}, {"t", 95}}},
        {"r", QJsonArray{}},
        {"e", 1},
        {"m", QJsonObject{{"p", QJsonObject{{"m", "/p.jpg"}}}, {"c", QJsonObject{{"m", "/c.jpg"}}}}},
        {"o", QJsonObject{{"a", QJsonObject{{"s", 7}}}, {"i", QJsonObject{{"s", 8.1}}}}},
        {"c", QJsonArray{}},
        {"l", QJsonObject{{"p", 1}, {"o", QJsonArray{}}}},
        {"g", QJsonArray{}},
    };
}

} // namespace

// The first match wins when a header is repeated. An absent header and one sent empty both give an
// empty result; hasHeader() tells them apart.
QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A malformed body or one holding an array gives an empty object, so handlers can look up keys
// unchecked and get empty strings and zeros.
QJsonObject FakeRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeReply FakeReply::json(const QJsonValue &value, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = compact(value);
    return reply;
}

FakeReply FakeReply::envelope(const QJsonValue &value, bool isSuccess, const QJsonValue &message)
{
    // Inserting an undefined value into a QJsonObject drops its key, so undefined becomes null
    // here to keep "v" and "m" present in the envelope.
    return json(QJsonObject{{"v", value.isUndefined() ? QJsonValue() : value},
                            {"m", message.isUndefined() ? QJsonValue() : message},
                            {"i", isSuccess}});
}

FakeReply FakeReply::text(const QByteArray &body, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

FakeReply FakeReply::withStatus(int status)
{
    return json(QJsonObject{{"v", QJsonValue()}, {"m", QStringLiteral("status %1").arg(status)}, {"i", false}},
                status);
}

FakeApiServer::FakeApiServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
    // Tokens exist before the first login, so protected calls can be tested without signing in.
    // The first issue then moves the refresh token from refresh-0 to refresh-1.
    accessToken = makeToken(3600);
    refreshToken = QStringLiteral("refresh-0");
    installDefaults();
}

bool FakeApiServer::start()
{
    // Port 0 lets the system choose a free port, so parallel test runs do not collide. listen()
    // gives 0 on failure; the two address methods are meaningful only after a successful start.
    _port = listen(QHostAddress::LocalHost, 0);
    return _port != 0;
}

QString FakeApiServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(_port);
}

QString FakeApiServer::makhzanAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/makhzan").arg(_port);
}

void FakeApiServer::on(const QByteArray &method, const QString &path, Handler handler)
{
    QMutexLocker lock(&_mutex);
    _routes.removeIf([&](const Route &route) { return route.method == method && route.path == path; });
    _routes.prepend({method, path, std::move(handler)});
}

QList<FakeRequest> FakeApiServer::requests() const
{
    QMutexLocker lock(&_mutex);
    return _requests;
}

// Compares the whole path, without wildcards. The query is stored apart, so calls that differ only
// in their query are found together, in order of arrival.
QList<FakeRequest> FakeApiServer::requestsTo(const QString &path) const
{
    QMutexLocker lock(&_mutex);
    QList<FakeRequest> found;
    for (const FakeRequest &request : _requests) {
        if (request.path == path)
            found << request;
    }
    return found;
}

void FakeApiServer::clearRequests()
{
    QMutexLocker lock(&_mutex);
    _requests.clear();
}

QString FakeApiServer::makeJwt(const QJsonObject &payload)
{
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    // The third part is a fixed text, not a computed HMAC, so a reader that verifies signatures
    // would refuse the token.
    return base64Url(compact(header)) + QLatin1Char('.') + base64Url(compact(payload)) + QStringLiteral(".c2ln");
}

QString FakeApiServer::makeToken(qint64 expiresInSeconds, const QJsonObject &claims)
{
    QJsonObject payload = claims;
    // Written after the claims are copied, so it replaces an "exp" among them. A negative
    // lifetime, such as -60, makes a token that expired a minute ago.
    payload.insert("exp", double(QDateTime::currentSecsSinceEpoch() + expiresInSeconds));
    return makeJwt(payload);
}

QString FakeApiServer::encrypt64(const QByteArray &plain) const
{
    BIO *bio = BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    if (!key) {
        // The key may come as a "PUBLIC KEY" block or as the older "RSA PUBLIC KEY" one. The first
        // attempt has consumed the BIO, so the second needs a fresh one.
        BIO_free(bio);
        bio = BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size()));
        RSA *rsa = PEM_read_bio_RSAPublicKey(bio, nullptr, nullptr, nullptr);
        if (rsa) {
            key = EVP_PKEY_new();
            // The assignment hands rsa over to key, and EVP_PKEY_free() below releases both;
            // freeing rsa separately would free it twice.
            EVP_PKEY_assign_RSA(key, rsa);
        }
    }
    BIO_free(bio);
    if (!key)
        return QStringLiteral("no-public-key");
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(key, nullptr);
    QByteArray out;
    size_t length = 0;
    // The call with a null output asks for the largest possible size. PKCS#1 v1.5 padding takes at
    // least 11 bytes, so a 2048-bit key holds at most 245 bytes of plain text; a failed step
    // yields an empty string. The padding is random: encrypting the same text twice gives
    // different results.
    if (ctx && EVP_PKEY_encrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_encrypt(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(plain.constData()),
                            size_t(plain.size()))
               > 0) {
        out.resize(qsizetype(length));
        if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char *>(out.data()), &length,
                             reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()))
            > 0)
            out.truncate(qsizetype(length));
        else
            out.clear();
    }
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return QString::fromLatin1(out.toBase64());
}

bool FakeApiServer::authorised(const FakeRequest &request) const
{
    // Compares with the current token as text and does not look at its expiry, so an older token
    // is refused once a login or refresh has replaced it.
    return !requireToken || request.header("Authorization") == "Bearer " + accessToken.toUtf8();
}

FakeReply FakeApiServer::issueTokens()
{
    // The counter goes into the claims because two tokens made in the same second would otherwise
    // have the same "exp" and be identical, and a test could not see the change.
    ++_issued;
    accessToken = makeToken(3600, QJsonObject{{"id", userId}, {"n", _issued}});
    refreshToken = QStringLiteral("refresh-%1").arg(_issued);
    return FakeReply::envelope(QJsonObject{{"jwtToken", accessToken}, {"refreshToken", refreshToken}});
}

void FakeApiServer::installDefaults()
{
    // Issues tokens as issueTokens() does, on the same counter, but returns a bare object that
    // also carries the user id and the verification flag.
    auto loginValue = [this](bool notVerified) {
        ++_issued;
        accessToken = makeToken(3600, QJsonObject{{"id", userId}, {"n", _issued}});
        refreshToken = QStringLiteral("refresh-%1").arg(_issued);
        return QJsonObject{{"jwtToken", accessToken}, {"refreshToken", refreshToken}, {"id", userId},
                           {"isNotVerified", notVerified}};
    };
    on("POST", "/api/client/login", [=](const FakeRequest &) { return FakeReply::envelope(loginValue(false)); });
    on("POST", "/api/client/signup", [this](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"id", userId}});
    });
    on("POST", "/api/client/signupVerify", [=](const FakeRequest &) { return FakeReply::envelope(loginValue(false)); });
    on("POST", "/api/client/ResendVerifyCode", [](const FakeRequest &) { return FakeReply::envelope(QJsonObject{}); });
    on("POST", "/api/client/forgetPassword", [this](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"id", userId}});
    });
    on("POST", "/api/client/resetPassword", [=](const FakeRequest &) { return FakeReply::envelope(loginValue(false)); });
    on("POST", "/api/client/logout", [](const FakeRequest &) { return FakeReply::envelope(QJsonObject{}); });
    on("POST", "/api/client/refreshToken", [this](const FakeRequest &request) {
        // Counted before any check, so refused calls count too.
        ++refreshCount;
        FakeReply reply;
        if (refreshStatus != 200) {
            reply = FakeReply::withStatus(refreshStatus);
        } else {
            const QJsonObject body = request.json();
            // Success replaces the refresh token, so sending the old one again lands in the
            // refusal below, which is still HTTP 200 but has "i" false.
            if (body.value("refreshToken").toString() == refreshToken && body.value("id").toString() == userId
                && body.value("TypeLogin").toInt() == 101)
                reply = issueTokens();
            else
                reply = FakeReply::envelope(QJsonValue(), false, QStringLiteral("invalid refresh token"));
        }
        reply.delayMs = refreshDelayMs;
        return reply;
    });

    // The reply is built once, at installation, while the token check runs per request, so
    // changing requireToken or accessToken later takes effect without reinstalling the routes.
    auto guardedReply = [this](FakeReply reply) {
        return [this, reply](const FakeRequest &request) { return authorised(request) ? reply : FakeReply::withStatus(401); };
    };
    on("GET", "/api/cinema/post/GetRecent",
       guardedReply(FakeReply::envelope(QJsonObject{{"m", QJsonArray{samplePost(1)}},
                                                    {"u", QJsonArray{}},
                                                    {"s", QJsonArray{samplePost(2)}}})));
    on("GET", "/api/cinema/post/search", guardedReply(FakeReply::envelope(QJsonArray{samplePost(3)})));
    on("GET", "/api/cinema/post/pagedsearch",
       guardedReply(FakeReply::envelope(QJsonArray{samplePost(4), samplePost(5)})));
    on("GET", "/api/cinema/subtitle/getdetails", guardedReply(FakeReply::envelope(QJsonObject{{"i", 7}})));
    on("GET", "/api/dictionary/entry",
       guardedReply(FakeReply::envelope(QJsonObject{{"i", 12}, {"t", "run"}, {"s", "to move fast"}})));
    on("GET", "/api/discount/getPresenterInfo",
       guardedReply(FakeReply::envelope(QJsonObject{{"i", 1},
                                                    {"ci", "c1"},
                                                    {"n", "Presenter"},
                                                    {"bs", "1234"},
                                                    {"bn", "Holder"},
                                                    {"m", "0912"},
                                                    {"tc", 3},
                                                    {"te", 0},
                                                    {"tn", 1000},
                                                    {"td", "2024-01-31T13:05:09.000Z"},
                                                    {"d", QJsonArray{}}})));
    on("GET", "/api/config/setting",
       guardedReply(FakeReply::envelope(QJsonObject{{"vc", 5}, {"fu", false}, {"um", "update"}})));

    on("GET", "/makhzan/base/info", [this](const FakeRequest &) {
        QJsonArray addresses;
        int order = 0;
        // Encrypted when the call arrives, so a test may set publicKeyPem and baseAddresses after
        // construction. "o" counts from 1 in list order.
        for (const auto &[code, address] : baseAddresses)
            addresses.append(QJsonObject{{"o", ++order}, {"c", code}, {"a", encrypt64(address.toUtf8())}});
        return FakeReply::text(compact(QJsonObject{{"v", QJsonObject{{"s", addresses}}}, {"m", QJsonValue()},
                                                   {"i", true}}));
    });
    on("GET", "/makhzan/content/*", [this](const FakeRequest &request) {
        // The last path segment is the id: "/makhzan/content/42" gives "42" and the link
        // "movie-42.mp4".
        const QString id = request.path.section(QLatin1Char('/'), -1);
        const QJsonObject link{{"a", 1}, {"e", 1}, {"q", "720p"}, {"s", "700MB"},
                               {"l", encrypt64(QStringLiteral("movie-%1.mp4").arg(id).toUtf8())},
                               {"t", baseAddresses.isEmpty() ? 1 : baseAddresses.first().first}};
        return FakeReply::text(compact(QJsonObject{{"v", QJsonArray{link}}, {"m", QJsonValue()}, {"i", true}}));
    });
}

bool FakeApiServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    FakeRequest received;
    received.method = methodName(request.method());
    received.path = request.url().path();
    received.query = request.query();
    received.headers = request.headers();
    received.body = request.body();

    Handler handler;
    {
        // The lock ends before the handler runs, because a handler may itself call on() or
        // requests() and QMutex is not recursive. The handler is copied out, so replacing its
        // route meanwhile does not destroy it.
        QMutexLocker lock(&_mutex);
        _requests.append(received);
        for (const Route &route : _routes) {
            if (route.method != received.method)
                continue;
            const bool prefix = route.path.endsWith(QLatin1Char('*'));
            if (prefix ? received.path.startsWith(route.path.chopped(1)) : received.path == route.path) {
                handler = route.handler;
                break;
            }
        }
    }
    const FakeReply reply = handler ? handler(received) : FakeReply::withStatus(404);
    // A responder can be moved but not copied; the shared pointer lets the copyable lambda keep it
    // until a late answer is written.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // A client that gave up on a held or delayed answer has closed its connection, and the
    // server deletes its socket: the answer then goes nowhere.
    QPointer<QTcpSocket> connection(socket);
    auto respond = [responder, reply, connection]() {
        if (!connection || connection->state() != QAbstractSocket::ConnectedState)
            return;
        responder->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
    };
    // A held reply ignores delayMs. With this as context, the late answer runs in the server's
    // thread and is dropped if the server is destroyed first.
    if (reply.heldUntil)
        QFuture<void>(*reply.heldUntil).then(this, respond);
    else if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, respond);
    else
        respond();
    // True even for an unknown path, which has already been given the 404 envelope.
    return true;
}

void FakeApiServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

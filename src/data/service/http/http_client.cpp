/*
 * Carries a request through a chain of asynchronous stages to one shared promise. `get` and `post`
 * fill in the options, and `fetch` creates the promise and starts the request stages, after which
 * `send` uses the replacement transport or the network. A 2xx answer then runs through the
 * response stages and anything else through the error stages. The stage functions call themselves
 * with the next index, and the one that runs past the last interceptor or settles an error
 * completes the promise. Continuations run on the client's thread; only large bodies are decoded
 * elsewhere.
 */
#include "data/service/http/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QUrlQuery>

using namespace vesk_future;

namespace {

// Fills either `jsonBody` or `textBody`, not both. The match is a loose one on the lower-cased
// type, so "application/problem+json; charset=utf-8" also counts as JSON. It uses nothing but its
// arguments, which lets the thread pool run it.
void decodeBody(HttpResponse &response, const QByteArray &body, const QByteArray &contentType)
{
    if (contentType.toLower().contains("json")) {
        try {
            response.jsonBody = JsonValue::parse(body);
            return;
        } catch (const std::exception &) {
            // Malformed JSON arrives as text; the services reject it.
        }
    }
    response.textBody = QString::fromUtf8(body);
}

// Used just for replies that ended without an HTTP status. The abort for an oversized body is
// reported before this is consulted, so it is not mistaken for a time-out here.
HttpError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError: // the transfer time-out aborts the reply
        return HttpError::Kind::ReceiveTimeout;
    case QNetworkReply::TimeoutError:
        return HttpError::Kind::ConnectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::Kind::BadCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpError::Kind::ConnectionError;
    default:
        return HttpError::Kind::Unknown;
    }
}

} // namespace

HttpClient::HttpClient(QString baseUrl, QObject *parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _network(new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient() = default;

// The order of adding is the order of running, for requests, responses and errors alike. Stages
// are looked up by index while a request is under way, so add interceptors before the first
// request.
void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    _interceptors.push_back(std::move(interceptor));
}

QFuture<HttpResponse> HttpClient::get(const QString &path, QList<QPair<QString, QString>> query,
                                      QList<QPair<QByteArray, QByteArray>> headers)
{
    HttpRequestOptions options;
    options.method = "GET";
    options.path = path;
    options.queryParameters = std::move(query);
    options.headers = std::move(headers);
    return fetch(std::move(options));
}

// `data` is always set here, so `fetch` adds the JSON content type unless `headers` already has
// one.
QFuture<HttpResponse> HttpClient::post(const QString &path, JsonValue data,
                                       QList<QPair<QByteArray, QByteArray>> headers)
{
    HttpRequestOptions options;
    options.method = "POST";
    options.path = path;
    options.data = std::move(data);
    options.headers = std::move(headers);
    return fetch(std::move(options));
}

QUrl HttpClient::resolve(const HttpRequestOptions &options) const
{
    QString address = options.path;
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        QString base = _baseUrl;
        if (base.endsWith(QLatin1Char('/')) && address.startsWith(QLatin1Char('/')))
            address = address.mid(1);
        address = base + address;
    }
    QUrl url(address);
    if (!options.queryParameters.isEmpty()) {
        // Starting from the URL keeps a query already in the path: "/a?x=1" with y=2 becomes
        // "/a?x=1&y=2".
        QUrlQuery query(url);
        // Encoding first keeps characters that QUrlQuery would leave alone or read as an escape:
        // "1+1" goes out as "1%2B1", and a literal "%" as "%25".
        for (const auto &[key, value] : options.queryParameters)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                               QString::fromUtf8(QUrl::toPercentEncoding(value)));
        url.setQuery(query);
    }
    return url;
}

// Defaults are filled in before the first stage, so interceptors see the final time-out and
// content type. The future is taken before the stages start, because they may complete the
// promise.
QFuture<HttpResponse> HttpClient::fetch(HttpRequestOptions options)
{
    if (options.timeoutMs <= 0)
        options.timeoutMs = _defaultTimeoutMs;
    // The client's own content-type inference for JSON bodies.
    if (options.data && !options.hasHeader("content-type"))
        options.setHeader("content-type", "application/json");
    auto promise = startedPromise<HttpResponse>();
    QFuture<HttpResponse> future = promise->future();
    runRequestStage(0, std::move(options), promise);
    return future;
}

void HttpClient::runRequestStage(size_t index, HttpRequestOptions options, Promise promise)
{
    if (index == _interceptors.size()) {
        send(std::move(options), std::move(promise));
        return;
    }
    // `guarded` turns an exception thrown directly by the interceptor into a failed future, so
    // both ways of failing meet in the handler below.
    auto stage = guarded<HttpRequestOptions>([&] { return _interceptors[index]->onRequest(options); });
    whenDone(stage, this, [this, index, options, promise](QFuture<HttpRequestOptions> done) {
        HttpRequestOptions next = options;
        try {
            next = takeResult(done);
        } catch (const HttpError &error) {
            // The error goes to the stages after the failing one; that stage and those before it
            // do not see it. If stage 0 of two fails, `onError` runs on stage 1 only, and nothing
            // is sent.
            runErrorStage(index + 1, error, promise);
            return;
        } catch (const std::exception &error) {
            runErrorStage(index + 1,
                          HttpError(HttpError::Kind::Unknown, options, {}, QString(), QString::fromUtf8(error.what())),
                          promise);
            return;
        }
        runRequestStage(index + 1, std::move(next), promise);
    });
}

// Runs once the request stages are through, with the options they produced. Failures from here on
// start at error stage 0, as each interceptor has already handled the request.
void HttpClient::send(HttpRequestOptions options, Promise promise)
{
    const QUrl url = resolve(options);
    QFuture<HttpResponse> answer = _transport ? guarded<HttpResponse>([&] { return _transport(options, url); })
                                              : sendOverNetwork(options, url);
    whenDone(answer, this, [this, options, promise](QFuture<HttpResponse> done) {
        try {
            HttpResponse response = takeResult(done);
            // Set here for both sources, so response stages can rely on it even if a transport
            // left it out.
            response.requestOptions = options;
            // Only 200 to 299 counts as success. A 304 or a 404 becomes a BadResponse error that
            // carries the response, so error stages can still read its status and body.
            if (response.statusCode >= 200 && response.statusCode < 300) {
                runResponseStage(0, std::move(response), promise);
            } else {
                const int status = response.statusCode;
                runErrorStage(0,
                              HttpError(HttpError::Kind::BadResponse, options, response,
                                        QStringLiteral("The request answered with status code %1.").arg(status)),
                              promise);
            }
        } catch (const HttpError &error) {
            runErrorStage(0, error, promise);
        } catch (const std::exception &error) {
            runErrorStage(0, HttpError(HttpError::Kind::Unknown, options, {}, QString(), QString::fromUtf8(error.what())),
                          promise);
        }
    });
}

QFuture<HttpResponse> HttpClient::sendOverNetwork(const HttpRequestOptions &options, const QUrl &url)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);
    // Qt counts this as time without any transferred bytes, not as the length of the whole
    // request, so a slow but steady download may take longer.
    request.setTransferTimeout(options.timeoutMs);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    const QByteArray body = options.data ? options.data->toJsonText() : QByteArray();
    // A GET that carries data takes the custom-request path too, since `get` is called here
    // without a body.
    QNetworkReply *reply = !options.data && options.method == "GET"
                               ? _network->get(request)
                               : _network->sendCustomRequest(request, options.method, body);

    auto promise = startedPromise<HttpResponse>();
    QFuture<HttpResponse> future = promise->future();
    // A body over the limit is not read at all: the transfer stops as soon as
    // its announced or received size passes it.
    const qint64 limit = _maxBodyBytes;
    // Shared by the two handlers below: 0 means within the limit, any other value is the size that
    // broke it.
    auto tooLarge = std::make_shared<qint64>(0);
    // `total` is -1 while the size is unknown, so `received` is checked as well. A body of exactly
    // `limit` bytes is accepted.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, limit, tooLarge](qint64 received, qint64 total) {
        // The size is stored before `abort`, because aborting makes the reply emit `finished` and
        // that handler reads it. The zero check keeps the first size and aborts once.
        if (*tooLarge == 0 && (total > limit || received > limit)) {
            *tooLarge = std::max(total, received);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, promise, options, limit, tooLarge]() {
        // The reply is still emitting its signal, so it must not be deleted directly.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Tested before the status: an aborted reply may already have a valid 200 from its
        // headers, and its cut-off body would otherwise pass as the answer.
        if (*tooLarge > 0) {
            promise->setException(std::make_exception_ptr(HttpError(
                HttpError::Kind::BadResponse, options, {},
                QStringLiteral("The answer is too large: %1 bytes, over the limit of %2 MB.")
                    .arg(*tooLarge)
                    .arg(double(limit) / (1024 * 1024)),
                QStringLiteral("answer body over the limit"))));
        } else if (status.isValid() && status.toInt() > 0) {
            HttpResponse response;
            response.statusCode = status.toInt();
            response.headers = reply->rawHeaderPairs();
            response.requestOptions = options;
            QByteArray body = reply->readAll();
            const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            // The headers and body were copied out above, so the pool task does not touch the
            // reply, which belongs to this thread. A body of exactly 262144 bytes is still decoded
            // here.
            if (body.size() > kParseInPoolBytes) {
                // A large answer is decoded on the thread pool; the promise is
                // thread-safe and its watchers hear of it on their own threads.
                QThreadPool::globalInstance()->start(
                    [promise, response = std::move(response), body = std::move(body), contentType]() mutable {
                        decodeBody(response, body, contentType);
                        promise->addResult(std::move(response));
                        promise->finish();
                    });
                // The task finishes the promise itself. Falling through to `finish` below would
                // end the future before its result is added.
                return;
            }
            decodeBody(response, body, contentType);
            promise->addResult(std::move(response));
        } else {
            promise->setException(std::make_exception_ptr(
                HttpError(kindOf(reply->error()), options, {}, reply->errorString(),
                          QStringLiteral("network error %1").arg(int(reply->error())))));
        }
        promise->finish();
    });
    return future;
}

// An HttpError from a stage turns the answer into a failure for the later stages' `onError`. Any
// other exception leaves `next` as the response that went into the stage, and the chain goes on
// with it.
void HttpClient::runResponseStage(size_t index, HttpResponse response, Promise promise)
{
    if (index == _interceptors.size()) {
        promise->addResult(std::move(response));
        promise->finish();
        return;
    }
    auto stage = guarded<HttpResponse>([&] { return _interceptors[index]->onResponse(response); });
    whenDone(stage, this, [this, index, response, promise](QFuture<HttpResponse> done) {
        HttpResponse next = response;
        try {
            next = takeResult(done);
        } catch (const HttpError &error) {
            runErrorStage(index + 1, error, promise);
            return;
        } catch (...) {
            // A faulty stage does not swallow the answer.
        }
        runResponseStage(index + 1, std::move(next), promise);
    });
}

// Each stage may answer the error or pass one on, possibly a different one. When no stage is left,
// the caller's future fails with the last error passed.
void HttpClient::runErrorStage(size_t index, HttpError error, Promise promise)
{
    if (index >= _interceptors.size()) {
        promise->setException(std::make_exception_ptr(std::move(error)));
        promise->finish();
        return;
    }
    auto stage = guarded<HttpResponse>([&] { return _interceptors[index]->onError(error); });
    whenDone(stage, this, [this, index, error, promise](QFuture<HttpResponse> done) {
        try {
            HttpResponse resolved = takeResult(done);
            // A resolved error ends the chain at once: neither the later error stages nor the
            // response stages see this response.
            promise->addResult(std::move(resolved));
            promise->finish();
        } catch (const HttpError &passed) {
            runErrorStage(index + 1, passed, promise);
        } catch (...) {
            // A stage that fails in its own way passes the original error on.
            runErrorStage(index + 1, error, promise);
        }
    });
}

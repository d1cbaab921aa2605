/*
 * Stands in for a client's transport and answers from a list of routes. The constructor hands the
 * client a callback; each request that reaches it is looked up by method and path, the route's
 * handler builds the reply, and a timer delivers it through a future.
 */
#include "data/service/http/http_mock_adapter.h"

#include "data/service/http/future_support.h"

#include <QTimer>

HttpMockAdapter::HttpMockAdapter(HttpClient *client)
    : QObject(client)
    , _client(client)
{
    // The resolved address is ignored, because routes match the path as the caller wrote it.
    client->setTransport([this](const HttpRequestOptions &options, const QUrl &) { return answer(options); });
}

void HttpMockAdapter::onRoute(const QByteArray &method, const QString &path, Handler handler)
{
    const QByteArray upper = method.toUpper();
    // Dropping the old route first keeps one entry per method and path, so list order never
    // decides who answers.
    _routes.removeIf([&](const Route &route) { return route.method == upper && route.path == path; });
    _routes.append({upper, path, std::move(handler)});
}

void HttpMockAdapter::reply(const QByteArray &method, const QString &path, int statusCode, JsonValue body,
                            int delayMs)
{
    onRoute(method, path, [statusCode, body, delayMs](const HttpRequestOptions &) {
        return Reply{statusCode, body, delayMs};
    });
}

QFuture<HttpResponse> HttpMockAdapter::answer(const HttpRequestOptions &options)
{
    HttpResponse response;
    response.requestOptions = options;
    int delayMs = 0;
    const QByteArray method = options.method.toUpper();
    // The path must match exactly, case included; queryParameters take no part.
    const auto route = std::find_if(_routes.cbegin(), _routes.cend(), [&](const Route &r) {
        return r.method == method && r.path == options.path;
    });
    if (route == _routes.cend()) {
        // No canned answer: the caller hears a plain "not found", never the network.
        response.statusCode = 404;
        response.textBody = QStringLiteral("No canned answer for %1 %2")
                                .arg(QString::fromLatin1(method), options.path);
    } else {
        // The handler runs at once; only the delivery of its reply is delayed.
        const Reply reply = route->handler(options);
        response.statusCode = reply.statusCode;
        response.jsonBody = reply.body;
        delayMs = reply.delayMs;
    }
    auto promise = vesk_future::startedPromise<HttpResponse>();
    QFuture<HttpResponse> future = promise->future();
    // A timer, never a sleep: the UI thread keeps running while the answer waits.
    QTimer::singleShot(std::max(0, delayMs), this, [promise, response]() mutable {
        promise->addResult(std::move(response));
        promise->finish();
    });
    return future;
}

#pragma once

#include "data/service/http/http_client.h"

#include <QList>
#include <QObject>

#include <functional>

// Answers a client's requests in place of its network connection: handlers by
// method and path, each with a status, a JSON body and a delay. The request
// still passes through the client's interceptors and logger; only the
// transport is replaced. Bound to one client, it lives as long as the client.
class HttpMockAdapter : public QObject
{
public:
    // Canned answers arrive after a second, like a slow server.
    static constexpr int kDefaultDelayMs = 1000;

    struct Reply
    {
        int statusCode = 200;
        JsonValue body;
        int delayMs = kDefaultDelayMs;
    };
    using Handler = std::function<Reply(const HttpRequestOptions &)>;

    explicit HttpMockAdapter(HttpClient *client);

    // A handler for the method and the path as the caller gives it (relative
    // to the client's base address, or absolute, with any query written into
    // it). A later handler for the same method and path replaces the earlier.
    void onRoute(const QByteArray &method, const QString &path, Handler handler);
    void reply(const QByteArray &method, const QString &path, int statusCode, JsonValue body,
               int delayMs = kDefaultDelayMs);

    HttpClient *client() const { return _client; }

private:
    QFuture<HttpResponse> answer(const HttpRequestOptions &options);

    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };
    HttpClient *_client;
    QList<Route> _routes;
};

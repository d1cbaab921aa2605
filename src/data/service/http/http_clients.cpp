/*
 * Builds ready-made clients that differ in their interceptors and in what their loggers write. The
 * returned pointers are owned by `parent` when one is given, otherwise by the caller.
 */
#include "data/service/http/http_clients.h"

#include "data/service/http/http_logger.h"

namespace http_clients {

namespace {

HttpLogger::Options mainLogOptions()
{
    HttpLogger::Options options;
    options.requestLine = true;
    options.requestHeaders = true;
    options.requestBody = true;
    // This also drops the status line of successful answers, which the logger writes together with
    // the body.
    options.responseBody = false;
    options.errors = true;
    return options;
}

} // namespace

HttpClient *makeMainClient(const QString &apiHost, std::shared_ptr<HttpInterceptor> tokenInterceptor, QObject *parent)
{
    auto *client = new HttpClient(apiHost, parent);
    // Added before the logger, so the logger sees requests as this stage leaves them and only the
    // errors it passes on. With a null interceptor the logger is the sole stage.
    if (tokenInterceptor)
        client->addInterceptor(std::move(tokenInterceptor));
    client->addInterceptor(std::make_shared<HttpLogger>(mainLogOptions()));
    return client;
}

HttpClient *makeAuthTokenClient(const QString &apiHost, QObject *parent)
{
    auto *client = new HttpClient(apiHost, parent);
    HttpLogger::Options options;
    options.requestLine = true;
    options.responseBody = true;
    options.errors = true;
    client->addInterceptor(std::make_shared<HttpLogger>(options));
    return client;
}

HttpClient *makeMakhzanClient(const QString &apiHost, QObject *parent)
{
    auto *client = new HttpClient(apiHost, parent);
    client->addInterceptor(std::make_shared<HttpLogger>(mainLogOptions()));
    return client;
}

} // namespace http_clients

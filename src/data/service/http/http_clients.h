#pragma once

#include "data/service/http/http_client.h"

#include <memory>

// The three clients of the data layer, each with its logger.
namespace http_clients {

// The main client: API server, the token stage, then a logger of request lines,
// headers and bodies (masked) and errors.
HttpClient *makeMainClient(const QString &apiHost, std::shared_ptr<HttpInterceptor> tokenInterceptor,
                           QObject *parent = nullptr);
// "authDio": API server; logs request lines, response bodies (masked) and errors.
HttpClient *makeAuthTokenClient(const QString &apiHost, QObject *parent = nullptr);
// "makhzanDio": absolute addresses of the movie-source server; logs as the main client.
HttpClient *makeMakhzanClient(const QString &apiHost, QObject *parent = nullptr);

} // namespace http_clients

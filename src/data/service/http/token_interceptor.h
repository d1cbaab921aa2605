#pragma once

#include "data/service/http/http_interceptor.h"
#include "data/service/http/serial_queue.h"
#include "data/service/http/token_storage.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class HttpClient;

// The main client's token stage: JSON content type, the bearer token while the
// stored token is unexpired, and on a 401 one refresh of the token pair and one
// repetition of the request through "authDio". Requests and errors are each
// handled one at a time, so a burst of 401s causes a single refresh: the later
// ones see that the token changed since they were sent and just repeat.
class DioAuthTokenInterceptor : public QObject, public HttpInterceptor
{
public:
    // Completes with true when new tokens were stored.
    using Refresh = std::function<QFuture<bool>()>;
    using InfoLog = std::function<void(const QString &)>;

    DioAuthTokenInterceptor(std::shared_ptr<TokenStorage> storage, Refresh refresh, HttpClient *authDio,
                            InfoLog log = {}, QObject *parent = nullptr);

    QFuture<HttpRequestOptions> onRequest(HttpRequestOptions options) override;
    QFuture<HttpResponse> onError(HttpError error) override;

    QFuture<HttpResponse> _retry(HttpRequestOptions options);

private:
    enum class Decision { PassOn, Retry, StoreUnreadable };
    struct Outcome
    {
        Decision decision = Decision::PassOn;
        QString token;
        QString reason; // why the store could not be read
    };

    // The sign-in session a request was sent under, kept in its options.
    static inline const QString kSessionKey = QStringLiteral("tokenSession");

    QFuture<Outcome> decide(const QByteArray &sentAuthorization, std::optional<quint64> sentSession);
    void info(const QString &text) const;

    std::shared_ptr<TokenStorage> _storage;
    Refresh _refresh;
    QPointer<HttpClient> _authDio;
    InfoLog _log;
    SerialQueue _requests;
    SerialQueue _errors;
};

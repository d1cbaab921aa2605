/*
 * Adds the stored bearer token to outgoing requests and tries to rescue those that come back with
 * a 401. onRequest marks each request with the current session; onError hands the refused token
 * and that mark to decide, which chooses between passing the error on, repeating with a newer
 * token, or reporting an unreadable store. Both paths run through serial queues whose tasks end
 * only when their own "released" promise finishes. The repetition itself goes out through the
 * separate client in _retry.
 */
#include "data/service/http/token_interceptor.h"

#include "core/util/jwt_helper.h"
#include "data/service/http/http_client.h"

using namespace vesk_future;

namespace {

// Absent, empty and expired tokens all count as unusable.
bool usable(const std::optional<QString> &token)
{
    return token && !token->isEmpty() && !JWTHelper::isExpired(*token);
}

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

} // namespace

DioAuthTokenInterceptor::DioAuthTokenInterceptor(std::shared_ptr<TokenStorage> storage, Refresh refresh,
                                                 HttpClient *authDio, InfoLog log, QObject *parent)
    : QObject(parent)
    , _storage(std::move(storage))
    , _refresh(std::move(refresh))
    , _authDio(authDio)
    , _log(std::move(log))
{
}

void DioAuthTokenInterceptor::info(const QString &text) const
{
    if (_log)
        _log(text);
}

QFuture<HttpRequestOptions> DioAuthTokenInterceptor::onRequest(HttpRequestOptions options)
{
    auto promise = startedPromise<HttpRequestOptions>();
    QFuture<HttpRequestOptions> future = promise->future();
    // Two promises take part: "promise" gives the caller its options, "released" lets the queue
    // start the next request.
    _requests.enqueue([this, options, promise]() -> QFuture<void> {
        auto released = startedPromise<void>();
        QFuture<void> done = released->future();
        auto finish = [promise, released](HttpRequestOptions result) {
            promise->addResult(std::move(result));
            promise->finish();
            released->finish();
        };
        HttpRequestOptions request = options;
        request.setHeader("content-type", "application/json");
        // The token read next belongs to this session (or to a later one).
        request.extra.insert(kSessionKey, QVariant::fromValue(_storage->session()));
        auto read = guarded<std::optional<QString>>([&] { return _storage->jwtToken(); });
        whenDone(read, this, [request, finish](QFuture<std::optional<QString>> token) mutable {
            try {
                // With no usable token the headers stay as they came, so an Authorization value
                // set by the caller is kept.
                const auto jwt = takeResult(token);
                if (usable(jwt))
                    request.setHeader("Authorization", bearer(*jwt));
            } catch (...) {
                // An unreadable store sends the request without a token.
            }
            finish(request);
        });
        return done;
    });
    return future;
}

QFuture<DioAuthTokenInterceptor::Outcome> DioAuthTokenInterceptor::decide(const QByteArray &sentAuthorization,
                                                                          std::optional<quint64> sentSession)
{
    auto promise = startedPromise<Outcome>();
    QFuture<Outcome> future = promise->future();
    // Queued so that the next refused request looks at the store only after this one has its
    // outcome, including any refresh.
    _errors.enqueue([this, sentAuthorization, sentSession, promise]() -> QFuture<void> {
        auto released = startedPromise<void>();
        QFuture<void> done = released->future();
        // Every path below must reach this exactly once; a path that missed it would leave the
        // caller waiting and hold up all later errors.
        auto finish = [promise, released](Outcome outcome) {
            promise->addResult(outcome);
            promise->finish();
            released->finish();
        };
        // The refresh reports only true or false, so the new token is read back from the store. If
        // it is unusable or unreadable, the error is passed on.
        auto refreshedToken = [this, finish]() {
            auto read = guarded<std::optional<QString>>([&] { return _storage->jwtToken(); });
            whenDone(read, this, [finish](QFuture<std::optional<QString>> token) {
                try {
                    const auto jwt = takeResult(token);
                    if (usable(jwt))
                        return finish({Decision::Retry, *jwt});
                } catch (...) {
                }
                finish({Decision::PassOn, {}});
            });
        };
        // Read anew inside the queue. Say two requests went out with "Bearer a" and both got a
        // 401: the first refreshes the store to "b", and the second then finds "Bearer b" differs
        // from what it sent and repeats without another refresh.
        auto current = guarded<std::optional<QString>>([&] { return _storage->jwtToken(); });
        whenDone(current, this, [this, sentAuthorization, sentSession, finish,
                                 refreshedToken](QFuture<std::optional<QString>> token) {
            std::optional<QString> jwt;
            // A failed read leaves jwt empty, which leads on to the refresh token just as an
            // expired token does.
            try {
                jwt = takeResult(token);
            } catch (...) {
            }
            // Another request already refreshed while this one was waiting.
            if (usable(jwt) && bearer(*jwt) != sentAuthorization)
                return finish({Decision::Retry, *jwt});

            // Reached when the stored token is unusable or is the very one the server refused.
            info(QStringLiteral("on error - 401, reading the refresh token"));
            auto readRefresh = guarded<std::optional<QString>>([&] { return _storage->refreshToken(); });
            whenDone(readRefresh, this, [this, sentSession, finish,
                                         refreshedToken](QFuture<std::optional<QString>> stored) {
                std::optional<QString> refreshToken;
                try {
                    refreshToken = takeResult(stored);
                } catch (const std::exception &error) {
                    // An unreadable store is no missing token: the session stays
                    // as it is and the request fails saying why.
                    info(QStringLiteral("on error - the refresh token could not be read"));
                    return finish({Decision::StoreUnreadable, {}, QString::fromUtf8(error.what())});
                } catch (...) {
                    return finish({Decision::StoreUnreadable, {}, QStringLiteral("unknown error")});
                }
                // Example: the request was sent in session 3 and a login has moved the storage to
                // 4. The numbers differ, so nothing is cleared. A request without a session mark
                // skips this comparison.
                if (!refreshToken || refreshToken->isEmpty()) {
                    // A login (or a logout) since the request was sent: what was read may be
                    // the moment before the login's tokens arrive, and they are not this
                    // request's to delete.
                    if (sentSession && *sentSession != _storage->session()) {
                        info(QStringLiteral("on error - no refresh token, but the sign-in changed since the request"));
                        return finish({Decision::PassOn, {}});
                    }
                    info(QStringLiteral("on error - no refresh token, clearing the tokens"));
                    // endSession raises the session number before it deletes, so an answer still
                    // under way for the old session can tell that it is late. The outcome is the
                    // same whether or not the deletion succeeds.
                    auto clearing = guarded<void>([&] { return _storage->endSession(); });
                    whenDone(clearing, this, [finish](QFuture<void>) { finish({Decision::PassOn, {}}); });
                    return;
                }
                auto refreshing = guarded<bool>([&] { return _refresh(); });
                // A refused or failed refresh passes the error on and clears no tokens here.
                whenDone(refreshing, this, [this, finish, refreshedToken](QFuture<bool> result) {
                    bool refreshed = false;
                    try {
                        refreshed = takeResult(result);
                    } catch (const std::exception &error) {
                        info(QStringLiteral("on error - catch exception : ") + QString::fromUtf8(error.what()));
                    }
                    info(refreshed ? QStringLiteral("on error - token refreshed")
                                   : QStringLiteral("on error - refresh refused"));
                    // Only a successful refresh repeats the request.
                    if (!refreshed)
                        return finish({Decision::PassOn, {}});
                    refreshedToken();
                });
            });
        });
        // Still unfinished at this point as a rule: the queue stays held through all the nested
        // reads and the refresh.
        return done;
    });
    return future;
}

QFuture<HttpResponse> DioAuthTokenInterceptor::onError(HttpError error)
{
    info(QStringLiteral("on error - ") + error.toString());
    // Failed connections and other statuses go straight back without entering the queue.
    if (!error.response() || error.response()->statusCode != 401)
        return failedWith<HttpResponse>(std::move(error));

    auto promise = startedPromise<HttpResponse>();
    QFuture<HttpResponse> future = promise->future();
    // The header as it was sent, scheme included, which is why decide compares it with bearer(...)
    // and not with the bare token.
    const QByteArray sent = error.requestOptions().header("Authorization");
    std::optional<quint64> sentSession;
    if (const QVariant session = error.requestOptions().extra.value(kSessionKey); session.isValid())
        sentSession = session.toULongLong();
    whenDone(decide(sent, sentSession), this, [this, error, promise](QFuture<Outcome> decided) {
        // The default decision is PassOn, so a failure in decide itself ends with the caller's
        // original error.
        Outcome outcome;
        try {
            outcome = takeResult(decided);
        } catch (...) {
        }
        if (outcome.decision == Decision::StoreUnreadable) {
            // Keeps the kind, request and response, so statusCode() still gives 401; only the
            // message and the cause now speak of the store.
            promise->setException(std::make_exception_ptr(
                HttpError(error.kind(), error.requestOptions(), error.response(),
                          QStringLiteral("the sign-in could not be read from the secure store"), outcome.reason)));
            promise->finish();
            return;
        }
        if (outcome.decision != Decision::Retry) {
            promise->setException(std::make_exception_ptr(error));
            promise->finish();
            return;
        }
        HttpRequestOptions options = error.requestOptions();
        options.setHeader("Authorization", bearer(outcome.token));
        // The errors queue is already released here, so a slow repetition does not hold up other
        // refused requests.
        whenDone(_retry(options), this, [this, error, promise](QFuture<HttpResponse> repeated) {
            try {
                promise->addResult(takeResult(repeated));
            } catch (const std::exception &failure) {
                info(QStringLiteral("on error - catch exception : ") + QString::fromUtf8(failure.what()));
                // The caller gets the original 401, not the failure of the repetition, which goes
                // only to the log.
                promise->setException(std::make_exception_ptr(error));
            }
            promise->finish();
        });
    });
    return future;
}

QFuture<HttpResponse> DioAuthTokenInterceptor::_retry(HttpRequestOptions options)
{
    // A QPointer turns null when its client is destroyed.
    if (!_authDio)
        return failedWith<HttpResponse>(HttpError(HttpError::Kind::Cancelled, options, {},
                                                   QStringLiteral("the token client is gone")));
    // Copied field by field, leaving "extra" behind: the session mark belongs to the first
    // sending.
    HttpRequestOptions repeat;
    repeat.method = options.method;
    repeat.path = options.path;
    repeat.data = options.data;
    repeat.queryParameters = options.queryParameters;
    repeat.headers = options.headers;
    repeat.timeoutMs = options.timeoutMs;
    return _authDio->fetch(std::move(repeat));
}

#pragma once

#include "core/models/result.h"
#include "data/service/http/future_support.h"
#include "data/service/http/http_types.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

// How the repositories log and report errors.
namespace repository_support {

void logError(const QString &message);
void logInfo(const QString &message);
void logSuccess(const QString &message);

// The snack bar of a string key ("error", "error_message_network_error").
void showErrorSnackbarOf(const char *stringKey);

enum class OnError {
    // HTTP error: its text logged and the network-error snack bar; otherwise the
    // object's text and the "error" snack bar.
    Standard,
    // The HTTP error's text (or the object's) logged; no snack bar.
    LogOnly,
    // An HTTP error logs only its message, anything else its text; no snack bar.
    LogMessageOnly,
    // The object's text logged and the "error" snack bar, for HTTP errors too.
    LogAndErrorSnackbar,
};

// Text form of a thrown object, as the logs show it.
QString describe(std::exception_ptr error, bool httpMessageOnly = false);
bool isHttpError(std::exception_ptr error);
void report(std::exception_ptr error, OnError mode);

// Completes with the value of `future`, or, when it fails, reports the error
// as `mode` says and completes with a failed result with code 601.
template<typename T>
QFuture<Result<T>> guardResult(QObject *context, QFuture<Result<T>> future, OnError mode)
{
    auto promise = vesk_future::startedPromise<Result<T>>();
    QFuture<Result<T>> result = promise->future();
    vesk_future::whenDone(future, context, [promise, mode](QFuture<Result<T>> done) {
        try {
            promise->addResult(vesk_future::takeResult(done));
        } catch (...) {
            report(std::current_exception(), mode);
            promise->addResult(Result<T>::caught());
        }
        promise->finish();
    });
    return result;
}

// Runs `body` (which may throw before it has a future) under guardResult.
template<typename T, typename F>
QFuture<Result<T>> guardCall(QObject *context, OnError mode, F body)
{
    return guardResult<T>(context, vesk_future::guarded<Result<T>>(body), mode);
}

} // namespace repository_support

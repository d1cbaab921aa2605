#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Small helpers over QFuture/QPromise shared by the clients, services and repositories.
namespace vesk_future {

template<typename T>
QFuture<T> ready(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

inline QFuture<void> readyVoid()
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    promise.finish();
    return future;
}

template<typename T>
QFuture<T> failed(std::exception_ptr error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

template<typename T, typename E>
QFuture<T> failedWith(E error)
{
    return failed<T>(std::make_exception_ptr(std::move(error)));
}

// Calls `done` on `context`'s thread once `future` has finished, with the
// finished future (whose result() rethrows its error). Nothing is called when
// the context is gone. A future that ends cancelled is reported as an error.
template<typename T, typename F>
void whenDone(QFuture<T> future, QObject *context, F done)
{
    future.then(context, [done](QFuture<T> finished) mutable { done(finished); })
        .onCanceled(context, [done, future]() mutable { done(future); });
}

struct FutureCancelled : std::exception
{
    const char *what() const noexcept override { return "the operation was cancelled"; }
};

// The value of a finished future; rethrows its error, and a cancelled future
// without an error throws FutureCancelled (never reads a missing result).
template<typename T>
T takeResult(QFuture<T> future)
{
    future.waitForFinished(); // rethrows a stored exception
    if constexpr (std::is_void_v<T>) {
        if (future.isCanceled())
            throw FutureCancelled();
    } else {
        if (future.isCanceled() || future.resultCount() == 0)
            throw FutureCancelled();
        return future.result();
    }
}

// Runs `body` and returns its future; a synchronous throw becomes a failed future.
template<typename T, typename F>
QFuture<T> guarded(F body)
{
    try {
        return body();
    } catch (...) {
        return failed<T>(std::current_exception());
    }
}

// Completes a shared promise from a callable, turning a throw into the promise's error.
template<typename T, typename F>
void settle(const std::shared_ptr<QPromise<T>> &promise, F body)
{
    try {
        if constexpr (std::is_void_v<T>) {
            body();
        } else {
            promise->addResult(body());
        }
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

template<typename T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// Chains an asynchronous step: `step` gets the value of `future` (nothing for
// void) and returns the next future. Errors of either side reach the result.
template<typename U, typename T, typename F>
QFuture<U> thenAsync(QFuture<T> future, QObject *context, F step)
{
    auto promise = startedPromise<U>();
    QFuture<U> result = promise->future();
    whenDone(future, context, [promise, step, context](QFuture<T> done) mutable {
        QFuture<U> next;
        try {
            if constexpr (std::is_void_v<T>) {
                takeResult(done);
                next = step();
            } else {
                next = step(takeResult(done));
            }
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        whenDone(next, context, [promise](QFuture<U> finished) {
            settle(promise, [&] { return takeResult(finished); });
        });
    });
    return result;
}

// Continues `future` on `context`'s thread with `onValue` (given its value, nothing for void) or,
// when it failed, with `onError` (given the error; a cancelled future fails with
// FutureCancelled), and completes with what either returns or throws. Unlike then().onFailed(),
// which in this Qt reads the result of a cancelled future, no missing result is ever read.
template<typename U, typename T, typename V, typename E>
QFuture<U> thenOrElse(QFuture<T> future, QObject *context, V onValue, E onError)
{
    auto promise = startedPromise<U>();
    QFuture<U> result = promise->future();
    whenDone(future, context, [promise, onValue, onError](QFuture<T> done) mutable {
        if constexpr (std::is_void_v<T>) {
            std::exception_ptr error;
            try {
                takeResult(done);
            } catch (...) {
                error = std::current_exception();
            }
            settle(promise, [&] { return error ? onError(error) : onValue(); });
        } else {
            std::optional<T> value;
            std::exception_ptr error;
            try {
                value.emplace(takeResult(done));
            } catch (...) {
                error = std::current_exception();
            }
            settle(promise, [&] { return error ? onError(error) : onValue(std::move(*value)); });
        }
    });
    return result;
}

} // namespace vesk_future

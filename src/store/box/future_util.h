#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>

// Already-completed futures, for operations that finish (or fail) before reaching the executor.
template <class T = void>
QFuture<T> kestoFailedFuture(std::exception_ptr error)
{
    QPromise<T> p;
    p.start();
    p.setException(error);
    p.finish();
    return p.future();
}

template <class T>
QFuture<T> kestoReadyFuture(T value)
{
    QPromise<T> p;
    p.start();
    p.addResult(std::move(value));
    p.finish();
    return p.future();
}

inline QFuture<void> kestoReadyFuture()
{
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

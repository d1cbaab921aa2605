#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFuture>
#include <QThread>

// Runs the event loop until the future finishes (continuations with a
// context object run there); false on timeout.
template <class T>
bool waitFor(const QFuture<T> &future, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // Let continuations queued on the loop run as well.
    QCoreApplication::processEvents();
    return true;
}

// Runs the event loop until the predicate holds; false on timeout. Objects let go
// with deleteLater() go meanwhile too, as in a running loop (processEvents()
// outside one leaves them).
template <class F>
bool waitUntil(F predicate, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

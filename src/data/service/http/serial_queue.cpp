/*
 * Chains asynchronous tasks: each completion calls runNext, which starts the next or marks the
 * queue idle.
 */
#include "data/service/http/serial_queue.h"

#include "data/service/http/future_support.h"

SerialQueue::SerialQueue(QObject *parent)
    : QObject(parent)
{
}

void SerialQueue::enqueue(Task task)
{
    _tasks.enqueue(std::move(task));
    // While a task runs, its completion picks up the new one.
    if (!_running)
        runNext();
}

void SerialQueue::runNext()
{
    if (_tasks.isEmpty()) {
        _running = false;
        return;
    }
    _running = true;
    Task task = _tasks.dequeue();
    QFuture<void> running = vesk_future::guarded<void>([&] { return task(); });
    vesk_future::whenDone(running, this, [this](QFuture<void>) { runNext(); });
}

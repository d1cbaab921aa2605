#pragma once

#include <QFuture>
#include <QObject>
#include <QQueue>

#include <functional>

// Runs asynchronous tasks one at a time, in arrival order. A task that throws
// or fails still releases the queue.
class SerialQueue : public QObject
{
public:
    using Task = std::function<QFuture<void>()>;

    explicit SerialQueue(QObject *parent = nullptr);

    void enqueue(Task task);
    bool isIdle() const { return !_running && _tasks.isEmpty(); }

private:
    void runNext();

    QQueue<Task> _tasks;
    bool _running = false;
};

#pragma once

#include <QFuture>
#include <QPromise>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Runs the tasks posted to it one at a time, in posting order, on the store's I/O thread pool.
// One per box: the box's writes, compaction and close keep their order and never overlap.
class SerialExecutor : public std::enable_shared_from_this<SerialExecutor>
{
public:
    static std::shared_ptr<SerialExecutor> create();

    void post(std::function<void()> task);

    template <class F>
    auto submit(F task) -> QFuture<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([promise, task = std::move(task)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    task();
                } else {
                    promise->addResult(task());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Blocks until every task posted so far has run (never call it from the executor itself).
    void drain();

    // Makes the calling thread the executor for a moment, when no task is queued or running:
    // true then, and tasks posted until release() wait for it as they would for any task.
    bool tryClaim();
    // Ends a successful tryClaim(); the tasks posted meanwhile start on the pool.
    void release();

private:
    SerialExecutor() = default;
    void _run();

    std::mutex _mutex;
    std::deque<std::function<void()>> _tasks;
    bool _running = false;
};

// The box's two chains of file work. Since every task goes through one serial executor, a
// read-write task waits for all earlier tasks and every later task waits for it.
class ReadWriteSync
{
public:
    explicit ReadWriteSync(std::shared_ptr<SerialExecutor> executor) : _executor(std::move(executor)) {}
    template <class F>
    auto syncWrite(F task) { return _executor->submit(std::move(task)); }
    template <class F>
    auto syncReadWrite(F task) { return _executor->submit(std::move(task)); }
    const std::shared_ptr<SerialExecutor> &executor() const { return _executor; }

private:
    std::shared_ptr<SerialExecutor> _executor;
};

// Waits for a store future without an event loop and returns its result (or throws its error).
template <class T>
T kestoAwait(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

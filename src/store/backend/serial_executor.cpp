#include "store/backend/serial_executor.h"

#include <QThreadPool>

#include <condition_variable>

namespace {
// The store's own pool, so long file work never starves the application's QtConcurrent tasks.
QThreadPool &ioPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}
} // namespace

std::shared_ptr<SerialExecutor> SerialExecutor::create()
{
    return std::shared_ptr<SerialExecutor>(new SerialExecutor);
}

void SerialExecutor::post(std::function<void()> task)
{
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
    if (!_running) {
        _running = true;
        auto self = shared_from_this();
        ioPool().start([self] { self->_run(); });
    }
}

void SerialExecutor::_run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(_mutex);
            if (_tasks.empty()) {
                _running = false;
                return;
            }
            task = std::move(_tasks.front());
            _tasks.pop_front();
        }
        task();
    }
}

void SerialExecutor::drain()
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    post([&] {
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

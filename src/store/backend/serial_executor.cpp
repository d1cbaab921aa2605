#include "store/backend/serial_executor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {
// The store's own threads, so long file work never starves the application's QtConcurrent tasks.
// The most recently idle thread takes the next task: a box opened after another was closed then
// runs where the closed box's memory was freed, and the allocator hands that memory out again.
class IoPool
{
public:
    static constexpr int kMaxThreads = 4;
    static constexpr auto kExpiry = std::chrono::seconds(10);
    // A task finding every thread busy waits this long for one of them before a new thread takes
    // it (usually the thread that just finished is only a moment from idle).
    static constexpr auto kSpawnDelay = std::chrono::milliseconds(2);

    void start(std::function<void()> task)
    {
        std::unique_lock lock(_mutex);
        if (!_idle.empty()) {
            Worker *w = _idle.back();
            _idle.pop_back();
            w->task = std::move(task);
            w->wake.notify_one();
            return;
        }
        _queue.push_back(std::move(task));
        if (_threads < kMaxThreads && qsizetype(_queue.size()) > _spawning) {
            ++_threads;
            ++_spawning;
            lock.unlock();
            std::thread([this] { _work(); }).detach();
        }
    }

private:
    struct Worker
    {
        std::condition_variable wake;
        std::function<void()> task;
    };

    void _work()
    {
        std::this_thread::sleep_for(kSpawnDelay);
        Worker self;
        bool fresh = true;
        std::function<void()> task;
        for (;;) {
            {
                std::unique_lock lock(_mutex);
                if (fresh)
                    --_spawning;
                if (!_queue.empty()) {
                    task = std::move(_queue.front());
                    _queue.pop_front();
                } else {
                    // A thread that has not run anything yet is the last choice.
                    if (fresh)
                        _idle.insert(_idle.begin(), &self);
                    else
                        _idle.push_back(&self);
                    const bool woken = self.wake.wait_for(lock, kExpiry, [&] { return bool(self.task); });
                    if (!woken) {
                        _idle.erase(std::find(_idle.begin(), _idle.end(), &self));
                        --_threads;
                        return;
                    }
                    task = std::move(self.task);
                    self.task = nullptr;
                }
                fresh = false;
            }
            task();
            task = nullptr;
        }
    }

    std::mutex _mutex;
    std::vector<Worker *> _idle; // most recently idle last
    std::deque<std::function<void()>> _queue;
    int _threads = 0;
    qsizetype _spawning = 0; // threads started that have not yet looked at the queue
};

IoPool &ioPool()
{
    // Never destroyed: boxes may still be closing while the program exits.
    static IoPool *pool = new IoPool;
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

bool SerialExecutor::tryClaim()
{
    std::lock_guard lock(_mutex);
    if (_running)
        return false;
    _running = true;
    return true;
}

void SerialExecutor::release()
{
    std::lock_guard lock(_mutex);
    if (_tasks.empty()) {
        _running = false;
        return;
    }
    auto self = shared_from_this();
    ioPool().start([self] { self->_run(); });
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

/*
 * Loads libmpv once per process and publishes its function pointers as one table. `startLoading`
 * hands the work to a detached thread running `load`, which builds the table and the error text in
 * locals, copies them into the shared `State` under its mutex and then wakes the waiters.
 * `waitUntilLoaded` blocks on that, while `api` skips the lock once `ready` is set.
 */
#include "mpv_library.h"

#include <QLibrary>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace MpvLibrary {
namespace {

struct State
{
    std::atomic<bool> ready{false}; // set, under the lock, once `api` and `error` are final
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    Api api;
    QString error;
    QLibrary *library = nullptr; // kept, never unloaded
};

// Never destroyed: a load still under way at exit keeps writing into it.
State &state()
{
    static State *s = new State;
    return *s;
}

// The names the library goes by, most specific first.
const char *const kNames[] = {
#if defined(Q_OS_WIN)
    "libmpv-2", "mpv-2", "mpv-1",
#elif defined(Q_OS_MACOS)
    "libmpv.2", "libmpv",
#else
    "libmpv.so.2", "libmpv.so.1", "libmpv.so",
#endif
};

void load(const std::function<void()> &onLoaded)
{
    Api loaded;
    QString error;
    // Never unloaded: players may run to the end of the process.
    auto *library = new QLibrary;
    bool opened = false;
    // The first name that opens wins. When none does, the error kept is that of the first name
    // tried, so a failure on Linux reports "libmpv.so.2" and not the fallbacks.
    for (const char *name : kNames) {
        library->setFileName(QString::fromLatin1(name));
        if (library->load()) {
            opened = true;
            break;
        }
        if (error.isEmpty())
            error = library->errorString();
    }
    if (opened) {
        error.clear();
        // Casts each symbol to the type of its slot in `Api`. A missing symbol does not stop the
        // loop of calls, but the first one missing is the one named in the error.
        const auto resolve = [&](auto &slot, const char *symbol) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library->resolve(symbol));
            if (!slot && error.isEmpty())
                error = QStringLiteral("libmpv has no function ") + QString::fromLatin1(symbol);
        };
        resolve(loaded.client_api_version, "mpv_client_api_version");
        resolve(loaded.error_string, "mpv_error_string");
        resolve(loaded.free, "mpv_free");
        resolve(loaded.create, "mpv_create");
        resolve(loaded.initialize, "mpv_initialize");
        resolve(loaded.terminate_destroy, "mpv_terminate_destroy");
        resolve(loaded.create_client, "mpv_create_client");
        resolve(loaded.destroy, "mpv_destroy");
        resolve(loaded.set_option_string, "mpv_set_option_string");
        resolve(loaded.command_async, "mpv_command_async");
        resolve(loaded.set_property_string, "mpv_set_property_string");
        resolve(loaded.set_property_async, "mpv_set_property_async");
        resolve(loaded.get_property, "mpv_get_property");
        resolve(loaded.observe_property, "mpv_observe_property");
        resolve(loaded.unobserve_property, "mpv_unobserve_property");
        resolve(loaded.request_log_messages, "mpv_request_log_messages");
        resolve(loaded.wait_event, "mpv_wait_event");
        resolve(loaded.set_wakeup_callback, "mpv_set_wakeup_callback");
        resolve(loaded.render_context_create, "mpv_render_context_create");
        resolve(loaded.render_context_set_update_callback, "mpv_render_context_set_update_callback");
        resolve(loaded.render_context_update, "mpv_render_context_update");
        resolve(loaded.render_context_render, "mpv_render_context_render");
        resolve(loaded.render_context_free, "mpv_render_context_free");
        // One missing function voids the whole table, so callers see a full `Api` or an empty one.
        if (!error.isEmpty())
            loaded = Api();
    } else if (error.isEmpty()) {
        error = QStringLiteral("libmpv could not be loaded");
    }
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        s.api = loaded;
        s.error = error;
        s.library = library;
        s.ready.store(true, std::memory_order_release);
    }
    s.done.notify_all();
    // Runs on the loading thread after the lock is released, so the callback may itself call
    // errorString() or waitUntilLoaded().
    if (onLoaded)
        onLoaded();
}

} // namespace

void startLoading(std::function<void()> loaded)
{
    State &s = state();
    {
        // Testing and setting `started` under one lock keeps two racing callers from starting two
        // loads.
        std::lock_guard lock(s.mutex);
        if (s.started)
            return;
        s.started = true;
    }
    std::thread(load, std::move(loaded)).detach();
}

bool waitUntilLoaded()
{
    startLoading();
    State &s = state();
    std::unique_lock lock(s.mutex);
    // The predicate covers a load that ended before this wait began. Relaxed order is enough here
    // because the mutex orders the data.
    s.done.wait(lock, [&] { return s.ready.load(std::memory_order_relaxed); });
    return s.error.isEmpty();
}

QString errorString()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    return s.error;
}

const Api &api()
{
    State &s = state();
    // The acquire pairs with the release store in `load`: a thread that sees true also sees the
    // finished table, which is not written again.
    if (!s.ready.load(std::memory_order_acquire))
        waitUntilLoaded();
    return s.api;
}

} // namespace MpvLibrary

#pragma once

#include <QString>

#include <functional>

#include <mpv/client.h>
#include <mpv/render.h>

// libmpv, loaded at run time. It pulls in a couple of hundred libraries (its codecs among them),
// whose loading would otherwise hold up the start of the program before `main` runs; it is
// loaded on a thread of its own instead, and whatever needs it first waits for it.
namespace MpvLibrary {

// The functions of libmpv the player calls.
struct Api
{
    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_create_client) create_client = nullptr;
    decltype(&::mpv_destroy) destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_unobserve_property) unobserve_property = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
};

// Starts loading the library on a thread of its own, which calls `loaded` (when given) once the
// load has ended, well or not; later calls do nothing.
void startLoading(std::function<void()> loaded = {});
// Waits until the library is loaded (starting the load when nobody has); true when every function
// was found. Safe from any thread.
bool waitUntilLoaded();
// Why the library could not be loaded (empty when it was, or is still loading).
QString errorString();
// The functions, once loaded: call waitUntilLoaded first. Every pointer is null when the load failed.
const Api &api();

} // namespace MpvLibrary

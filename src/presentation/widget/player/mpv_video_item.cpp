#include "mpv_video_item.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QRunnable>
#include <QThreadPool>
#include "mpv_library.h"
#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// How long a retired render context waits for its core to let the video output go before it is
// freed all the same (a player still playing keeps its output).
constexpr int kRetireWaitMs = 2000;

// A render context whose renderer has gone: its item left the scene, or moved to another player.
// mpv_render_context_free() waits until the core has let the video output go, and an output that
// has handed over a frame waits up to a fifth of a second for it to be rendered first; called on
// the render thread in the scene graph's sync, it held the window's UI thread as long. The context
// is kept instead: each frame handed over is taken without being drawn, and the context is freed
// on the render thread once the core has no video output.
struct RetiredContext : std::enable_shared_from_this<RetiredContext>
{
    QPointer<QQuickWindow> window;
    const QQuickWindow *windowKey = nullptr; // which window's render thread frees it
    mpv_render_context *context = nullptr; // touched on the render thread only
    MpvHandlePtr handle;
    std::atomic<bool> takeQueued{false};
};

// Kept until freed; a window's scene graph frees what is still kept of it as it goes.
std::mutex &retiredMutex()
{
    static auto *m = new std::mutex;
    return *m;
}
std::vector<std::shared_ptr<RetiredContext>> &retiredContexts()
{
    static auto *list = new std::vector<std::shared_ptr<RetiredContext>>;
    return *list;
}

void freeContext(mpv_render_context *context)
{
    MpvLibrary::api().render_context_set_update_callback(context, nullptr, nullptr);
    MpvLibrary::api().render_context_free(context);
}

// Render thread, its GL context current.
void takeFrame(RetiredContext &r)
{
    r.takeQueued = false;
    if (!r.context)
        return;
    MpvLibrary::api().render_context_update(r.context);
    int skip = 1;
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    MpvLibrary::api().render_context_render(r.context, params);
}

void freeRetired(RetiredContext &r)
{
    if (!r.context)
        return;
    freeContext(r.context);
    r.context = nullptr;
    r.handle.reset();
    std::lock_guard lock(retiredMutex());
    auto &list = retiredContexts();
    list.erase(std::remove_if(list.begin(), list.end(), [&r](const auto &p) { return p.get() == &r; }), list.end());
}

// Render thread, as the window's scene graph goes (its GL context still current): what it still
// keeps is freed now, as no frame of it follows to free it in. Left kept, each would hold its core,
// and with it the core's threads and memory, to the end of the process.
void freeRetiredOf(const QQuickWindow *window)
{
    std::vector<std::shared_ptr<RetiredContext>> going;
    {
        std::lock_guard lock(retiredMutex());
        for (const auto &r : retiredContexts())
            if (r->windowKey == window)
                going.push_back(r);
    }
    for (const auto &r : going)
        freeRetired(*r);
}

// The windows whose scene graph's end is hooked, under retiredMutex().
std::vector<const QQuickWindow *> &hookedWindows()
{
    static auto *list = new std::vector<const QQuickWindow *>;
    return *list;
}

// Once per window: the first context it retires hooks its scene graph's end.
void freeRetiredWhenSceneGraphGoes(QQuickWindow *window)
{
    {
        std::lock_guard lock(retiredMutex());
        auto &hooked = hookedWindows();
        if (std::find(hooked.begin(), hooked.end(), window) != hooked.end())
            return;
        hooked.push_back(window);
    }
    QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window, [window] {
        {
            std::lock_guard lock(retiredMutex());
            auto &hooked = hookedWindows();
            hooked.erase(std::remove(hooked.begin(), hooked.end(), window), hooked.end());
        }
        freeRetiredOf(window);
    }, Qt::DirectConnection);
}

class RetiredContextJob : public QRunnable
{
public:
    RetiredContextJob(std::shared_ptr<RetiredContext> r, bool free) : _r(std::move(r)), _free(free) {}
    void run() override { _free ? freeRetired(*_r) : takeFrame(*_r); }

private:
    std::shared_ptr<RetiredContext> _r;
    bool _free;
};

// From any thread: the job runs on the window's render thread, between its frames.
void onRenderThread(const std::shared_ptr<RetiredContext> &r, bool free)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [r, free] {
            if (r->window)
                r->window->scheduleRenderJob(new RetiredContextJob(r, free), QQuickWindow::NoStage);
        }, Qt::QueuedConnection);
    }
}

// Render thread, in the scene graph's sync.
void retire(QQuickWindow *window, mpv_render_context *context, MpvHandlePtr handle)
{
    // A window that is going frees at once: no frame of it follows to free the context in.
    mpv_handle *client = window && window->isExposed() && handle
                             ? MpvLibrary::api().create_client(handle.get(), nullptr)
                             : nullptr;
    if (!client) {
        freeContext(context);
        return;
    }
    freeRetiredWhenSceneGraphGoes(window);
    auto r = std::make_shared<RetiredContext>();
    r->window = window;
    r->windowKey = window;
    r->context = context;
    r->handle = std::move(handle);
    {
        std::lock_guard lock(retiredMutex());
        retiredContexts().push_back(r);
    }
    MpvLibrary::api().render_context_set_update_callback(
        context,
        [](void *p) {
            auto *retired = static_cast<RetiredContext *>(p);
            if (!retired->takeQueued.exchange(true))
                onRenderThread(retired->shared_from_this(), false);
        },
        r.get());
    // The core lets the output go when its player is released (or stopped); this client only
    // watches for it.
    MpvLibrary::api().observe_property(client, 1, "current-vo", MPV_FORMAT_STRING);
    QThreadPool::globalInstance()->start([r, client] {
        const QDeadlineTimer deadline(kRetireWaitMs);
        while (!deadline.hasExpired()) {
            const mpv_event *event = MpvLibrary::api().wait_event(client, double(deadline.remainingTime()) / 1000.0);
            if (event->event_id == MPV_EVENT_SHUTDOWN)
                break;
            if (event->event_id == MPV_EVENT_PROPERTY_CHANGE
                && static_cast<const mpv_event_property *>(event->data)->format == MPV_FORMAT_NONE)
                break;
        }
        MpvLibrary::api().destroy(client);
        onRenderThread(r, true);
    });
    // A frame handed over already is taken now.
    takeFrame(*r);
}

} // namespace

// Carries libmpv's callbacks (any thread) to the item as queued signals; Qt
// drops them once the item is gone.
class MpvRenderRelay : public QObject
{
    Q_OBJECT
signals:
    void updateRequested();
    void contextReady(quintptr handle);
    void frameRendered(quintptr handle);
};

class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(const MpvVideoItem *item)
    {
        QObject::connect(&_relay, &MpvRenderRelay::updateRequested, item, &QQuickItem::update,
                         Qt::QueuedConnection);
        QObject::connect(&_relay, &MpvRenderRelay::contextReady, item,
                         &MpvVideoItem::_onContextReady, Qt::QueuedConnection);
        QObject::connect(&_relay, &MpvRenderRelay::frameRendered, item,
                         &MpvVideoItem::_onFrameRendered, Qt::QueuedConnection);
    }

    ~MpvRenderer() override { _freeContext(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *video = static_cast<MpvVideoItem *>(item);
        _window = video->window();
        if (video->_handle != _handle) {
            // The render context must go before its core does.
            _freeContext();
            _handle = video->_handle;
        }
    }

    void render() override
    {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        if (!_context && _handle)
            _createContext();
        if (!_context) {
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        const uint64_t flags = MpvLibrary::api().render_context_update(_context);
        QOpenGLFramebufferObject *target = framebufferObject();
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        // Never sleeps until the frame's display time (the player hands frames over at that time).
        int blockForTargetTime = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        MpvLibrary::api().render_context_render(_context, params);
        if (flags & MPV_RENDER_UPDATE_FRAME)
            emit _relay.frameRendered(reinterpret_cast<quintptr>(_handle.get()));
    }

private:
    static void *getProcAddress(void *, const char *name)
    {
        QOpenGLContext *ctx = QOpenGLContext::currentContext();
        return ctx ? reinterpret_cast<void *>(ctx->getProcAddress(name)) : nullptr;
    }

    void _createContext()
    {
        mpv_opengl_init_params glInit{&MpvRenderer::getProcAddress, nullptr};
        const char *api = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (MpvLibrary::api().render_context_create(&_context, _handle.get(), params) < 0) {
            qWarning("mpv render context could not be created");
            _context = nullptr;
            _handle.reset();
            return;
        }
        MpvLibrary::api().render_context_set_update_callback(
            _context, [](void *relay) { emit static_cast<MpvRenderRelay *>(relay)->updateRequested(); },
            &_relay);
        emit _relay.contextReady(reinterpret_cast<quintptr>(_handle.get()));
    }

    void _freeContext()
    {
        if (_context) {
            retire(_window, _context, _handle);
            _context = nullptr;
        }
        _handle.reset();
    }

    MpvRenderRelay _relay;
    QPointer<QQuickWindow> _window;
    MpvHandlePtr _handle;
    mpv_render_context *_context = nullptr;
};

MpvVideoItem::MpvVideoItem(QQuickItem *parent) : QQuickFramebufferObject(parent)
{
    // The render API draws into the framebuffer with OpenGL's origin at the
    // bottom left (no flip asked), as Qt Quick shows a framebuffer's texture:
    // mirroring it again would stand the picture on its head.
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    return new MpvRenderer(this);
}

void MpvVideoItem::setPlayer(MpvPlayer *player)
{
    if (_player == player)
        return;
    if (_player)
        disconnect(_player, nullptr, this, nullptr);
    _player = player;
    _handle = player ? player->handle() : nullptr;
    _framesRendered = 0;
    if (player) {
        player->attachVideoOutput(_hwdec);
        _applyKeepAspect();
        // A released player lets its core go: so does the renderer.
        connect(player, &MpvPlayer::readyChanged, this, [this] {
            _handle = _player ? _player->handle() : nullptr;
            _applyKeepAspect();
            update();
        });
        connect(player, &QObject::destroyed, this, [this] {
            _handle.reset();
            update();
        });
    }
    emit playerChanged();
    update();
}

void MpvVideoItem::setHwdec(const QString &hwdec)
{
    if (_hwdec == hwdec)
        return;
    _hwdec = hwdec;
    emit hwdecChanged();
}

void MpvVideoItem::setKeepAspect(bool keep)
{
    if (_keepAspect == keep)
        return;
    _keepAspect = keep;
    _applyKeepAspect();
    emit keepAspectChanged();
    update();
}

void MpvVideoItem::_applyKeepAspect()
{
    // libmpv fits the picture into the framebuffer it is given, which is the item's size.
    if (_player)
        _player->setPropertyValue(QStringLiteral("keepaspect"), _keepAspect);
}

void MpvVideoItem::_onContextReady(quintptr handle)
{
    if (_player && reinterpret_cast<quintptr>(_player->handle().get()) == handle)
        _player->setRenderContextReady(true);
}

void MpvVideoItem::_onFrameRendered(quintptr handle)
{
    if (!_player || reinterpret_cast<quintptr>(_player->handle().get()) != handle)
        return;
    ++_framesRendered;
    emit framesRenderedChanged();
    if (_framesRendered == 1)
        emit firstFrameRendered();
}

#include "mpv_video_item.moc"

#include "mpv_video_item.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include "mpv_library.h"
#include <mpv/client.h>
#include <mpv/render_gl.h>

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
            MpvLibrary::api().render_context_set_update_callback(_context, nullptr, nullptr);
            MpvLibrary::api().render_context_free(_context);
            _context = nullptr;
        }
        _handle.reset();
    }

    MpvRenderRelay _relay;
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

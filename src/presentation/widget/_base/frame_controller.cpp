/*
 * Keeps the full-screen and maximised state in step between the window and the interface.
 * AppWindowState wraps the process-wide desktop and full-screen globals and emits changed when one
 * takes a new value; FrameController passes that on as its own signals. The toggles request new
 * window states, and windowStateChanged leads back to syncFromWindow, which reads what the window
 * really has. The early returns on equal values keep this circle from running on.
 */
#include "widget/_base/frame_controller.h"

#include "core/config/constants.h"

#include <QDebug>
#include <QQmlEngine>

AppWindowState *AppWindowState::instance()
{
    static AppWindowState *s = new AppWindowState();
    return s;
}

AppWindowState *AppWindowState::create(QQmlEngine *, QJSEngine *)
{
    auto *s = instance();
    // Without this the QML engine could take ownership and delete the object that C++ code shares
    // through instance().
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    return s;
}

// The leading colons reach the global; the bare name would mean this method.
bool AppWindowState::isDesktopApp() const { return ::isDesktopApp; }

void AppWindowState::setDesktopApp(bool v)
{
    if (::isDesktopApp == v)
        return;
    ::isDesktopApp = v;
    emit changed();
}

bool AppWindowState::isFullScreen() const { return IS_FULLSCREEN; }

void AppWindowState::setFullScreen(bool v)
{
    if (IS_FULLSCREEN == v)
        return;
    IS_FULLSCREEN = v;
    qDebug() << "IS_FULLSCREEN :" << v;
    emit changed();
}

void AppWindowState::showFullScreen(QWindow *window, bool on)
{
    if (window && isDesktopApp()) {
        const Qt::WindowStates states = window->windowStates() & ~Qt::WindowMinimized;
        const bool full = states.testFlag(Qt::WindowFullScreen);
        if (on && !full) {
            // Full screen alone: a window manager that was asked to keep a maximise under it gives
            // the window back maximised when full screen ends.
            window->setWindowStates(Qt::WindowFullScreen);
        } else if (!on && (full || IS_FULLSCREEN)) {
            // Leaving full screen always gives the window at its own size and place, a window that
            // was maximised before included.
            window->setWindowStates(Qt::WindowNoState);
        }
    }
    // Runs without a window or off the desktop too, so the flag follows the request there. If the
    // window's own signal has already set it, this returns early.
    setFullScreen(on);
}

FrameController::FrameController(QObject *parent) : QObject(parent)
{
    connect(AppWindowState::instance(), &AppWindowState::changed, this, [this] {
        emit stateChanged();
        emit barVisibleChanged();
    });
}

void FrameController::setWindow(QWindow *w)
{
    if (_window == w)
        return;
    // Otherwise state changes of the former window would still call syncFromWindow.
    if (_window)
        _window->disconnect(this);
    _window = w;
    if (_window)
        connect(_window, &QWindow::windowStateChanged, this, &FrameController::syncFromWindow);
    emit windowChanged();
    // The new window may already be maximised or full screen, with no signal to come for it.
    syncFromWindow();
}

bool FrameController::fullScreen() const
{
    return AppWindowState::instance()->isFullScreen();
}

void FrameController::setHover(bool v)
{
    if (_hover == v)
        return;
    _hover = v;
    emit hoverChanged();
    emit barVisibleChanged();
}

int FrameController::topInset() const
{
    return AppWindowState::instance()->isDesktopApp() && !fullScreen() ? 32 : 0;
}

void FrameController::initWindowParams()
{
    syncFromWindow();
}

void FrameController::syncFromWindow()
{
    if (!_window || !AppWindowState::instance()->isDesktopApp())
        return;
    const Qt::WindowStates st = _window->windowStates();
    const bool max = st.testFlag(Qt::WindowMaximized);
    const bool full = st.testFlag(Qt::WindowFullScreen);
    const bool changed = max != _maximized;
    // Stored before setFullScreen, whose signal can reach listeners at once and must not show them
    // the old value.
    _maximized = max;
    AppWindowState::instance()->setFullScreen(full);
    if (changed)
        emit stateChanged();
}

void FrameController::minimize()
{
    if (_window)
        _window->showMinimized();
}

void FrameController::toggleMaximize()
{
    if (!_window)
        return;
    // Flipped ahead of the window's answer; a following windowStateChanged corrects it if the
    // window did otherwise.
    _maximized = !_maximized;
    emit stateChanged();
    // Dropping the minimised flag brings a minimised window back; other flags, such as full
    // screen, are kept.
    Qt::WindowStates st = _window->windowStates() & ~Qt::WindowMinimized;
    st.setFlag(Qt::WindowMaximized, _maximized);
    _window->setWindowStates(st);
}

void FrameController::toggleFullScreen()
{
    if (!_window)
        return;
    AppWindowState::instance()->showFullScreen(_window, !fullScreen());
    // Going full screen drops the maximised flag, so the stored value is read again from the
    // window.
    _maximized = _window->windowStates().testFlag(Qt::WindowMaximized);
    emit stateChanged();
}

void FrameController::close()
{
    if (_window)
        _window->close();
}

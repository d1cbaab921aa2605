/*
 * Ties a player's screen to the shared AppWindowState and to its own window. Full screen is read
 * and set through the shared state, while the window's own state changes go out as named events.
 */
#include "widget/player/player_window.h"

#include "widget/_base/frame_controller.h"

#include <QStringList>

PlayerWindow::PlayerWindow(QObject *parent) : QObject(parent), _fullScreen(isFullScreen())
{
    // changed can arrive with the flag as it was; comparing with the last value kept sends
    // fullScreenChanged only on a real flip.
    connect(AppWindowState::instance(), &AppWindowState::changed, this, [this] {
        const bool on = isFullScreen();
        if (on == _fullScreen)
            return;
        _fullScreen = on;
        emit fullScreenChanged(on);
    });
}

void PlayerWindow::setWindow(QQuickWindow *window)
{
    if (window == _window)
        return;
    // The old window is let go first, or its state changes would still be reported.
    if (_window)
        disconnect(_window, nullptr, this, nullptr);
    _window = window;
    if (!_window)
        return;
    // States other than full screen and maximised, minimised included, go out as "resized".
    connect(_window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        emit windowEvent(state == Qt::WindowFullScreen ? QStringLiteral("enter-full-screen")
                         : state == Qt::WindowMaximized ? QStringLiteral("maximize")
                                                        : QStringLiteral("resized"));
    });
}

bool PlayerWindow::isFullScreen() const
{
    return AppWindowState::instance()->isFullScreen();
}

void PlayerWindow::setFullScreen(bool on)
{
    AppWindowState::instance()->showFullScreen(_window, on);
}

bool PlayerWindow::refitsPicture(const QString &eventName)
{
    static const QStringList names{QStringLiteral("maximize"), QStringLiteral("unmaximize"),
                                   QStringLiteral("enter-full-screen"), QStringLiteral("leave-full-screen"),
                                   QStringLiteral("resized"), QStringLiteral("resize")};
    return names.contains(eventName);
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

// What both players do with their window: full screen in and out (through
// AppWindowState, so a maximised window comes back maximised), the full-screen
// flag as it changes from anywhere (the title bar, Escape, the window manager),
// and the window events after which the picture is fitted to its area again.
class PlayerWindow : public QObject
{
    Q_OBJECT

public:
    explicit PlayerWindow(QObject *parent = nullptr);

    // The window the player's screen lies in (from its scene changes).
    void setWindow(QQuickWindow *window);
    QQuickWindow *window() const { return _window; }

    bool isFullScreen() const; // IS_FULLSCREEN
    void setFullScreen(bool on);
    void toggleFullScreen() { setFullScreen(!isFullScreen()); }

    // The window events after which the picture's area may have changed.
    static bool refitsPicture(const QString &eventName);

signals:
    void fullScreenChanged(bool on);
    // "maximize", "enter-full-screen" or "resized", as the window's state changes.
    void windowEvent(const QString &name);

private:
    QPointer<QQuickWindow> _window;
    bool _fullScreen = false;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The process-wide flags isDesktopApp and IS_FULLSCREEN with change signals:
// every writer goes through here so the frames and the players stay in step.
// Full screen is entered and left here too, for the frame and both players: a
// window leaves it in the state it had before (maximised or normal).
class AppWindowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDesktopApp READ isDesktopApp WRITE setDesktopApp NOTIFY changed)
    Q_PROPERTY(bool isFullScreen READ isFullScreen WRITE setFullScreen NOTIFY changed)

public:
    static AppWindowState *instance();
    static AppWindowState *create(QQmlEngine *, QJSEngine *);

    bool isDesktopApp() const;
    void setDesktopApp(bool v);
    bool isFullScreen() const; // IS_FULLSCREEN
    void setFullScreen(bool v);
    // Puts the window into full screen (on) or back into the state it had
    // before it entered (off), then sets IS_FULLSCREEN. Off the desktop only
    // the flag changes.
    Q_INVOKABLE void showFullScreen(QWindow *window, bool on);

signals:
    void changed();

private:
    explicit AppWindowState(QObject *parent = nullptr) : QObject(parent) {}
};

// The frame's link to the window manager. It follows the window's real state,
// so a maximise or full screen from outside updates the flags and the buttons.
class FrameController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool maximized READ maximized NOTIFY stateChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY stateChanged)
    Q_PROPERTY(bool hover READ hover WRITE setHover NOTIFY hoverChanged)
    Q_PROPERTY(int topInset READ topInset NOTIFY stateChanged)
    Q_PROPERTY(bool barVisible READ barVisible NOTIFY barVisibleChanged)

public:
    explicit FrameController(QObject *parent = nullptr);

    QWindow *window() const { return _window; }
    void setWindow(QWindow *w);
    bool maximized() const { return _maximized; }
    bool fullScreen() const;
    bool hover() const { return _hover; }
    void setHover(bool v);
    int topInset() const;
    bool barVisible() const { return _hover || !fullScreen(); }

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void close();
    // Reads the window's full-screen and maximised states (initWindowParams).
    Q_INVOKABLE void initWindowParams();

signals:
    void windowChanged();
    void stateChanged();
    void hoverChanged();
    void barVisibleChanged();

private:
    void syncFromWindow();

    QPointer<QWindow> _window;
    bool _maximized = false;
    bool _hover = false;
};

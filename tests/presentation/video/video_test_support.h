#pragma once

#include "support/future_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QWindow>
#include <functional>

namespace videotest {

// Runs the event loop until pred() holds or the time is up.
inline bool waitFor(const std::function<bool()> &pred, int timeoutMs = 15000) { return ::waitUntil(pred, timeoutMs); }

// The row of a file in the list of the file dialog open in the window.
inline QQuickItem *fileDialogRow(QQuickItem *item, const QUrl &file)
{
    if (item->objectName().startsWith(QLatin1String("fileDialogDelegate")) && item->property("file").toUrl() == file)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *row = fileDialogRow(child, file))
            return row;
    return nullptr;
}

// Chooses a file in the file dialog open in the window as a person does with
// the mouse: a double click on its row (the dialog already shows its folder).
// Mouse events reach the window whether it is active or not; keys would not.
inline bool chooseInFileDialog(QQuickWindow &window, const QString &path)
{
    QQuickItem *row = nullptr;
    if (!waitFor([&] {
            row = fileDialogRow(window.contentItem(), QUrl::fromLocalFile(path));
            return row && row->isVisible() && row->width() > 0;
        }, 10000))
        return false;
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier,
                       row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    return true;
}

// A 640x360 clip of an ffmpeg test pattern ("testsrc", "smptebars") with a tone, made at path.
inline bool makeClip(const QString &path, const QString &pattern = QStringLiteral("testsrc"), int seconds = 10)
{
    QProcess ffmpeg;
    const QString duration = QString::number(seconds);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), pattern + QStringLiteral("=size=640x360:rate=25:duration=") + duration,
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=") + duration, QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-shortest"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A clip of one colour (as ffmpeg names it, "0xE01010") and size ("480x480"), without sound.
inline bool makeColourClip(const QString &path, const QString &colour, const QString &size, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=%1:s=%2:r=25:d=%3").arg(colour, size).arg(seconds),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A 10 s 640x360 test-pattern clip with a tone, made once per build tree by
// ffmpeg; parallel test processes each write a private file and rename it.
inline QString testClip()
{
    const QString dir = QStringLiteral(VESK_BINARY_DIR "/test-media");
    const QString path = dir + QStringLiteral("/clip.mp4");
    if (QFile::exists(path))
        return path;
    QDir().mkpath(dir);
    const QString tmp = dir + QStringLiteral("/clip-%1.mp4").arg(QCoreApplication::applicationPid());
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=640x360:rate=25:duration=10"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=10"),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-shortest"), tmp});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    if (!QFile::exists(path))
        QFile::rename(tmp, path);
    QFile::remove(tmp);
    return path;
}

// Lets only the pointer a test drives reach a window. On the shared display other
// tests' windows open and close over this one under the display's own resting
// pointer, and each crossing tells this window the pointer left it, or came back
// where that pointer rests, which would move the pointer the test has placed.
// The test drives its pointer with SentPointer.
class DrivenPointerOnly : public QObject
{
public:
    explicit DrivenPointerOnly(QWindow *window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->spontaneous()
               && (event->isPointerEvent() || event->type() == QEvent::Enter || event->type() == QEvent::Leave);
    }
};

// Mouse input sent to a window itself, not through the display, stamped as the
// display stamps it: a click's taps count as one double click only when a
// doubleClick() sends them.
class SentPointer
{
public:
    explicit SentPointer(QWindow *window) : _window(window) {}

    void move(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, _held); }
    void press(QPointF p)
    {
        _held = Qt::LeftButton;
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, _held);
    }
    void release(QPointF p)
    {
        _held = Qt::NoButton;
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, _held);
    }
    void click(QPointF p)
    {
        press(p);
        release(p);
        // The next click is no second tap of this one.
        _time += 2000;
    }
    void doubleClick(QPointF p)
    {
        press(p);
        release(p);
        press(p);
        release(p);
        _time += 2000;
    }
    // Press, moves in steps, release.
    void drag(QPointF from, QPointF to, int steps = 8)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (double(i) / steps));
        release(to);
    }

private:
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, _window->mapToGlobal(p), button, buttons, Qt::NoModifier);
        e.setTimestamp(_time += 20);
        QCoreApplication::sendEvent(_window, &e);
        QCoreApplication::processEvents();
    }

    QWindow *_window;
    Qt::MouseButtons _held = Qt::NoButton;
    // Far from 0: the first tap is not taken for the second of one at 0.
    quint64 _time = 1000000;
};

// Counts emissions of one signal (the suite links no Qt Test).
class SignalCounter
{
public:
    template<typename Object, typename Signal>
    SignalCounter(Object *sender, Signal signal)
    {
        QObject::connect(sender, signal, &_context, [this] { ++_count; });
    }
    int count() const { return _count; }

private:
    QObject _context;
    int _count = 0;
};

} // namespace videotest

#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <functional>

namespace videotest {

// Runs the event loop until pred() holds or the time is up.
inline bool waitFor(const std::function<bool()> &pred, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // deleteLater() is not run by processEvents() outside a running loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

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

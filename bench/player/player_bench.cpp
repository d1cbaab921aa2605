// Time from opening a local clip to its first rendered frame: this player (a
// window with the video item) against plain mpv on the same libmpv, same
// display, same run. Run under a display (./scripts/test-env.sh).
#include "widget/player/mpv_player.h"
#include "widget/player/mpv_video_item.h"
#include "support/median.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(VeskPlugin)

static QString makeClip()
{
    const QString path = QDir::tempPath() + QStringLiteral("/vesk-bench-clip.mp4");
    if (QFile::exists(path))
        return path;
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc=size=640x360:rate=25:duration=10"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"),
                       QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                       QStringLiteral("-shortest"), path});
    return path;
}

static double oursOnce(QQuickView &view, MpvVideoItem *item, const QString &clip)
{
    QElapsedTimer timer;
    timer.start();
    auto *player = new MpvPlayer;
    QEventLoop loop;
    QObject::connect(item, &MpvVideoItem::firstFrameRendered, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    item->setPlayer(player);
    player->open(clip);
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    item->setPlayer(nullptr);
    player->release();
    delete player;
    // Let the renderer drop the old core before the next round.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    return ms;
}

static double mpvOnce(const QString &clip)
{
    QElapsedTimer timer;
    timer.start();
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--vo=gpu"),
                                      QStringLiteral("--ao=null"), QStringLiteral("--frames=1"),
                                      QStringLiteral("--really-quiet"), clip});
    mpv.waitForFinished(30000);
    return timer.nsecsElapsed() / 1e6;
}

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QString clip = makeClip();

    QQuickView view;
    view.resize(640, 360);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    auto *item = new MpvVideoItem;
    view.setContent(QUrl(), nullptr, item);
    view.show();

    std::vector<double> ours, peer;
    for (int i = 0; i < 5; ++i) {
        ours.push_back(oursOnce(view, item, clip));
        peer.push_back(mpvOnce(clip));
    }
    const double a = bench::median(ours), b = bench::median(peer);
    std::printf("open to first frame, median of 5: this player %.1f ms, mpv --vo=gpu --frames=1 %.1f ms\n", a, b);
    std::printf("ratio %.2f (goal at most 1.2)\n", a / b);
    return 0;
}

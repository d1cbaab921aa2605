// Time from launching a player on a local clip to its exit after the clip's first
// rendered frame: this player (a fresh process of this program: a window with the
// video item, the clip opened, the process ended once the item has drawn a frame)
// against plain mpv on the same libmpv (a fresh process with --frames=1), same
// display, same run, the two launched in turn. A side whose first frame never
// comes fails the bench. Run under a display (./scripts/test-env.sh).
#include "widget/player/mpv_player.h"
#include "widget/player/mpv_video_item.h"
#include "support/median.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(VeskPlugin)

namespace {

constexpr int kFirstFrameMs = 30000;
// The child's exit when no frame came in time.
constexpr int kNoFrame = 3;

QString makeClip()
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

// One launch of this player: the window, the item and the clip; ends after the first frame.
int childRun(int argc, char **argv, const QString &clip)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QQuickView view;
    view.resize(640, 360);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    auto *item = new MpvVideoItem;
    view.setContent(QUrl(), nullptr, item);
    auto *player = new MpvPlayer;
    int code = kNoFrame;
    QObject::connect(item, &MpvVideoItem::firstFrameRendered, &app, [&] {
        code = 0;
        app.quit();
    });
    QTimer::singleShot(kFirstFrameMs, &app, &QCoreApplication::quit);
    item->setPlayer(player);
    player->open(clip);
    view.show();
    app.exec();
    item->setPlayer(nullptr);
    player->release();
    delete player;
    return code;
}

// Milliseconds from launch to exit, or nothing when the process failed or showed no frame.
std::optional<double> timedLaunch(const QString &program, const QStringList &args, const char *side,
                                  bool (*framed)(const QByteArray &output))
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ended = p.waitForFinished(kFirstFrameMs + 10000);
    const double ms = timer.nsecsElapsed() / 1e6;
    const QByteArray output = p.readAll();
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
        std::fprintf(stderr, "%s: no first frame within %d s\n", side, kFirstFrameMs / 1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !framed(output)) {
        std::fprintf(stderr, "%s: no first frame (exit %d)\n%s\n", side, p.exitCode(), output.constData());
        return std::nullopt;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return childRun(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const QString clip = makeClip();
    const QString self = QCoreApplication::applicationFilePath();
    // mpv names the video output it opened; one that could not open leaves a window-less run.
    // Without --gpu-sw mpv declines a software renderer (llvmpipe under Xvfb), which this
    // player draws through all the same.
    const QStringList mpvArgs{QStringLiteral("--no-config"), QStringLiteral("--vo=gpu"),
                              QStringLiteral("--gpu-sw"),    QStringLiteral("--ao=null"),
                              QStringLiteral("--frames=1"),  QStringLiteral("--msg-level=all=error,cplayer=info"),
                              clip};
    const auto mpvFramed = [](const QByteArray &output) { return output.contains("VO: [gpu]"); };
    const auto oursFramed = [](const QByteArray &) { return true; };

    std::vector<double> ours, peer;
    for (int i = 0; i < 5; ++i) {
        const auto a = timedLaunch(self, {QStringLiteral("--child"), clip}, "this player", oursFramed);
        const auto b = timedLaunch(QStringLiteral("mpv"), mpvArgs, "mpv", mpvFramed);
        if (!a || !b)
            return 1;
        ours.push_back(*a);
        peer.push_back(*b);
    }
    const double a = bench::median(ours), b = bench::median(peer);
    std::printf("launch to exit after the first frame, a fresh process each, median of 5:\n"
                "  this player %.1f ms, mpv --vo=gpu --gpu-sw --frames=1 %.1f ms\n", a, b);
    std::printf("ratio %.2f (goal at most 1.2)\n", a / b);
    return 0;
}

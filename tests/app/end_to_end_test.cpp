// The real program under the test environment's X display.
#include "app/app_run_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {
// Runs xdotool on the window and turns its KEY=value lines into numbers, so "WIDTH=900" becomes
// 900 under WIDTH. Lines that do not split into exactly two parts are skipped. A key that is
// missing, as after a failed query, reads as 0 through value(), so callers see a wrong size and
// not an error.
QHash<QString, int> geometry(qulonglong window)
{
    QHash<QString, int> values;
    const QString out = runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() == 2)
            values.insert(kv[0], kv[1].toInt());
    }
    return values;
}

// Samples every fourth pixel both ways, 225 by 170 points for a 900 by 680 window, which is enough
// to tell a drawn page from a blank one. Alpha is forced to opaque so that one colour with
// differing alpha counts once.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y) | 0xff000000u);
    return int(colours.size());
}

} // namespace

TEST(EndToEnd, WindowOpensAndASecondLaunchHandsOverItsArgument)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    RunEnv env;
    App app;
    QElapsedTimer sinceStart;
    sinceStart.start();
    app.start(env);

    qulonglong window = 0;
    // Both signs are needed: the titled window exists on the display, and the program has logged
    // that it was shown. Each poll calls read() first so that the output is up to date.
    ASSERT_TRUE(waitUntil([&] {
        app.read();
        window = findWindow(app.process.processId(), QStringLiteral("^V E S K Player$"));
        return window != 0 && app.output.contains(QStringLiteral("Window shown"));
    }, 45000)) << app.output.toStdString();
    // This includes process start-up and the polling above, so it can exceed the program's own
    // count printed next. Both times are only reported; neither is checked.
    const qint64 toWindow = sinceStart.elapsed();
    std::printf("time from process start to window shown: %lld ms\n", static_cast<long long>(toWindow));
    const QRegularExpressionMatch own = QRegularExpression(QStringLiteral("Window shown (\\d+) ms")).match(app.output);
    if (own.hasMatch())
        std::printf("the program's own count from launch to first frame: %s ms\n", qPrintable(own.captured(1)));

    const auto g = geometry(window);
    EXPECT_EQ(g.value(QStringLiteral("WIDTH")), 900);
    EXPECT_EQ(g.value(QStringLiteral("HEIGHT")), 680);
    // Centred on the only screen (the test display is 1280 by 800).
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // QRect::center() rounds down: on a 1280 wide area it gives 639, so 189 is expected where a
    // centred window stands at 190. The tolerance of 2 absorbs this.
    EXPECT_NEAR(g.value(QStringLiteral("X")), area.center().x() - 450, 2);
    EXPECT_NEAR(g.value(QStringLiteral("Y")), area.center().y() - 340, 2);

    // The first page has drawn: the screenshot is not one flat colour.
    int colours = 0;
    // The window can be up before its content is painted, so the picture is taken again until it
    // shows more than three colours. A failed grab counts as 0 and is retried.
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = screen->grabWindow(WId(window)).toImage();
        colours = shot.isNull() ? 0 : distinctColours(shot);
        return colours > 3;
    }, 20000)) << "distinct colours: " << colours;

    // A second launch hands its argument over and ends with 0.
    const QString film = env.dir.filePath(QStringLiteral("a film.mp4"));
    QProcess second;
    // The same environment gives the second launch the same private folders as the first instance,
    // which it has to find there.
    second.setProcessEnvironment(env.env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(kProgram, {film});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    // The second process may end before the first has logged the argument, so the log is polled
    // and not read once.
    EXPECT_TRUE(waitUntil([&] {
        app.read();
        return app.output.contains(QStringLiteral("Argument from another launch: ") + film);
    }, 10000)) << app.output.toStdString();
    EXPECT_EQ(app.process.state(), QProcess::Running) << "the first instance keeps running";

    // The analytics identifier was stored before the root view ran.
    app.process.kill();
    // The program is killed, not closed, so nothing written during an orderly shutdown can count:
    // the identifier must already be on disk. A missing key reads as an empty string and fails the
    // length check.
    app.process.waitForFinished(5000);
    QSettings prefs(env.preferencesFile(), QSettings::IniFormat);
    EXPECT_GT(prefs.value(QStringLiteral("_ANALYTICS_APP_INSTANCE_ID")).toString().size(), 30);
}

TEST(EndToEnd, ABrokenTranslationFileStopsTheStartAndSaysWhich)
{
    RunEnv env;
    const QString assets = env.dir.filePath(QStringLiteral("assets"));
    const QString source = QStringLiteral(VESK_SOURCE_DIR "/assets/translations");
    // QFile::copy does not create folders, so the target has to exist first. One translation stays
    // intact, which leaves the other as the sole broken one.
    QDir().mkpath(assets + QStringLiteral("/translations"));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("/fa-IR.json"), assets + QStringLiteral("/translations/fa-IR.json")));
    const QString broken = assets + QStringLiteral("/translations/en-US.json");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The object is never closed, so the JSON cannot be parsed. The enclosing block closes the
        // file, and so flushes it, before the program starts.
        f.write("{\"ok\": \"OK\",");
    }
    env.env.insert(QStringLiteral("VESK_ASSETS_DIR"), assets);

    App app;
    app.start(env);
    qulonglong failure = 0;
    EXPECT_TRUE(waitUntil([&] {
        app.read();
        failure = findWindow(app.process.processId(), QStringLiteral("^Start failed"));
        return failure != 0 && app.output.contains(QStringLiteral("could not start"));
    }, 45000)) << app.output.toStdString();
    EXPECT_TRUE(app.output.contains(broken)) << app.output.toStdString();
    // The pattern "." matches any window with a title. The main window is recognised by its width
    // of 900.
    for (qulonglong w : findWindows(app.process.processId(), QStringLiteral(".")))
        EXPECT_NE(geometry(w).value(QStringLiteral("WIDTH")), 900) << "no empty main window";
    // Closing the report ends the program with a failure.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), QString::number(failure)});
    if (!app.process.waitForFinished(3000))
        app.process.kill();
    app.process.waitForFinished(5000);
    // Either a non-zero code or an abnormal end passes; a normal exit with 0 does not.
    EXPECT_FALSE(app.process.exitStatus() == QProcess::NormalExit && app.process.exitCode() == 0);
}

// A launch that hands a file over while the running program asks a question
// (the role of a subtitle handed over before) is answered at once: the file
// waits behind the open question, not the command line.
TEST(EndToEnd, ASecondLaunchIsAnsweredWhileAQuestionIsOpen)
{
    RunEnv env;
    const QString clip = env.dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    // A generated ten-second clip, long enough to hold the subtitles' single cue, which ends at
    // nine seconds.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=10", "-c:v",
                  "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const QString first = env.dir.filePath(QStringLiteral("one.srt"));
    const QString second = env.dir.filePath(QStringLiteral("two.srt"));
    for (const QString &path : {first, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,500 --> 00:00:09,000\nHello world\n");
    }
    App app;
    app.start(env, {clip});
    // The hand-overs wait until the window is shown and the clip's player has reported its
    // initialization.
    ASSERT_TRUE(waitUntil([&] {
        app.read();
        return app.said(QStringLiteral("Window shown")) && app.said(QStringLiteral("The initialization is complete"));
    }, 90000)) << app.log();

    // True only if the launch ends by itself within 20 seconds with code 0. One that hangs is
    // killed and reaped, and still counts as a failure because ended was recorded before the kill.
    auto handOver = [&](const QString &file) {
        QProcess launch;
        launch.setProcessEnvironment(env.env);
        launch.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer took;
        took.start();
        launch.start(kProgram, {file});
        const bool ended = launch.waitForFinished(20000);
        std::printf("hand-over of %s answered in %lld ms\n", qPrintable(QFileInfo(file).fileName()),
                    static_cast<long long>(took.elapsed()));
        if (!ended)
            launch.kill();
        launch.waitForFinished(5000);
        return ended && launch.exitCode() == 0;
    };
    EXPECT_TRUE(handOver(first));
    // The first file must have arrived before the second launch starts, or that launch would not
    // meet the open question.
    ASSERT_TRUE(app.waitToSay(QStringLiteral("Argument from another launch: ") + first, 10000)) << app.log();
    // The question about the first subtitle is open now; the next launch still ends.
    EXPECT_TRUE(handOver(second));
    EXPECT_TRUE(app.waitToSay(QStringLiteral("Argument from another launch: ") + second, 10000)) << app.log();
    EXPECT_EQ(app.process.state(), QProcess::Running);
}

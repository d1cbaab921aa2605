// The real program under the test environment's X display.
#include "app/app_run_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    ASSERT_TRUE(waitUntil([&] {
        app.read();
        window = findWindow(app.process.processId(), QStringLiteral("^V E S K Player$"));
        return window != 0 && app.output.contains(QStringLiteral("Window shown"));
    }, 45000)) << app.output.toStdString();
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
    EXPECT_NEAR(g.value(QStringLiteral("X")), area.center().x() - 450, 2);
    EXPECT_NEAR(g.value(QStringLiteral("Y")), area.center().y() - 340, 2);

    // The first page has drawn: the screenshot is not one flat colour.
    int colours = 0;
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = screen->grabWindow(WId(window)).toImage();
        colours = shot.isNull() ? 0 : distinctColours(shot);
        return colours > 3;
    }, 20000)) << "distinct colours: " << colours;

    // A second launch hands its argument over and ends with 0.
    const QString film = env.dir.filePath(QStringLiteral("a film.mp4"));
    QProcess second;
    second.setProcessEnvironment(env.env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(kProgram, {film});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        app.read();
        return app.output.contains(QStringLiteral("Argument from another launch: ") + film);
    }, 10000)) << app.output.toStdString();
    EXPECT_EQ(app.process.state(), QProcess::Running) << "the first instance keeps running";

    // The analytics identifier was stored before the root view ran.
    app.process.kill();
    app.process.waitForFinished(5000);
    QSettings prefs(env.preferencesFile(), QSettings::IniFormat);
    EXPECT_GT(prefs.value(QStringLiteral("_ANALYTICS_APP_INSTANCE_ID")).toString().size(), 30);
}

TEST(EndToEnd, ABrokenTranslationFileStopsTheStartAndSaysWhich)
{
    RunEnv env;
    const QString assets = env.dir.filePath(QStringLiteral("assets"));
    const QString source = QStringLiteral(VESK_SOURCE_DIR "/assets/translations");
    QDir().mkpath(assets + QStringLiteral("/translations"));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("/fa-IR.json"), assets + QStringLiteral("/translations/fa-IR.json")));
    const QString broken = assets + QStringLiteral("/translations/en-US.json");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    for (qulonglong w : findWindows(app.process.processId(), QStringLiteral(".")))
        EXPECT_NE(geometry(w).value(QStringLiteral("WIDTH")), 900) << "no empty main window";
    // Closing the report ends the program with a failure.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), QString::number(failure)});
    if (!app.process.waitForFinished(3000))
        app.process.kill();
    app.process.waitForFinished(5000);
    EXPECT_FALSE(app.process.exitStatus() == QProcess::NormalExit && app.process.exitCode() == 0);
}

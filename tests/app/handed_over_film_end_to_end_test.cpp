// Films handed to the running program by a second launch, as a file manager's
// "Open with" does, in the real program driven by real X input: from the
// dictionary's page (reached by the menu rail) a film opens in the local-file
// player and plays; a catalogue link handed over while it plays opens the
// catalogue player over it and the local film waits, paused; Escape brings
// the local film back, still paused. A film named relative to the second
// launch's folder opens from there; a launch that cannot reach the running
// program says why and ends. A screenshot of each step is left in
// <build>/screenshots/handed_over.
#include "app/app_run_env.h"
#include "app/offline_run.h"
#include "support/scheme_link.h"
#include "app/screen_probe.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
const char *const kShots = "handed_over";
// The player page's logo, which shows while no picture covers it.
const QRgb kPlayerLogo = qRgb(0x1E, 0x29, 0x3B);

class HandedOverFilmEndToEnd : public ::testing::Test
{
protected:
    void step(const char *name) { std::printf("%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), name); }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        clock.start();
        film = run.dir.filePath(QStringLiteral("a film.mp4"));
        ASSERT_TRUE(makePatternFilm(film));
        ASSERT_TRUE(serveEmptyCatalogue(api, run));
    }

    // A second launch with the argument: it hands it over and ends with 0.
    void handOver(const QString &argument)
    {
        const auto [code, said] = handOverTo(run, argument);
        EXPECT_EQ(code, 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Handed over to the running V E S K Player."))) << said.toStdString();
    }

    int count(const QString &text) { return app.read().count(text); }
    bool waitForMore(const QString &text, int before, int timeoutMs = 30000)
    {
        return waitUntil([&] { return count(text) > before; }, timeoutMs);
    }

    // The film's pattern in the middle of its picture: light pixels over the black.
    static bool patternDrawn(const QImage &image, const QRect &middle)
    {
        int light = 0;
        for (int y = middle.top(); y <= middle.bottom(); y += 2)
            for (int x = middle.left(); x <= middle.right(); x += 2)
                light += qGray(image.pixel(x, y)) > 60;
        return light > 200;
    }

    // The film's black picture as it stands now, and its moving middle.
    QRect middleOfPicture()
    {
        const QRect pic = regionOf(shot(window), qRgb(0, 0, 0), QRect(0, 0, 820, 680), 3, 2000);
        return pic.isNull() ? QRect() : QRect(pic.center().x() - 90, pic.center().y() - 50, 180, 95);
    }

    QElapsedTimer clock;
    FakeApiServer api;
    RunEnv run;
    App app;
    qulonglong window = 0;
    QString film;
};

} // namespace

TEST_F(HandedOverFilmEndToEnd, AFilmFromAnyPagePlaysAndALinkOverItLeavesItPaused)
{
    app.start(run);
    window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /cinema"), 90000)) << app.log();
    step("catalogue");

    // The dictionary is the rail's third entry, two below the lit catalogue.
    QRect cinema;
    const int pitch = measureMenuPitch(app, window, &cinema);
    ASSERT_GT(pitch, 0) << app.log();
    ASSERT_TRUE(clickUntil(window, cinema.center() + QPoint(0, 2 * pitch),
                           [&] { return app.said(QStringLiteral("currentPath : /dicionary")); }, 30000))
        << app.log();
    ASSERT_TRUE(waitUntil([&] {
        const QRect lit = settledRegion(window, kActiveEntry, kMenuRail, 5000);
        return !lit.isNull() && std::abs(lit.center().y() - (cinema.center().y() + 2 * pitch)) < pitch / 2;
    }, 20000)) << "the dictionary's entry is not lit";
    saveShot(shot(window), kShots, "1_dictionary.png");
    step("dictionary");

    // A film handed over: the local-file player opens and plays it.
    const int players = count(QStringLiteral("currentPath : /videoPlay"));
    const int playing = count(QStringLiteral("_isPlaying =  true"));
    handOver(film);
    ASSERT_TRUE(waitForMore(QStringLiteral("currentPath : /videoPlay"), players)) << app.log();
    ASSERT_TRUE(waitForMore(QStringLiteral("_isPlaying =  true"), playing)) << app.log();
    QRect middle;
    ASSERT_TRUE(waitUntil([&] { return !(middle = middleOfPicture()).isNull(); }, 20000)) << "no picture";
    const QImage first = shot(window);
    saveShot(first, kShots, "2_film_from_the_dictionary.png");
    EXPECT_TRUE(waitUntil([&] { return changedPixels(first, shot(window), middle) > 50; }, 10000))
        << "the handed-over film stands still";
    step("the film plays");

    // A catalogue link handed over: its player comes over the local one, whose film pauses.
    const int paused = count(QStringLiteral("_isPlaying =  false"));
    handOver(schemeLink(R"({"code":"handed-over"})"));
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /player"), 30000)) << app.log();
    ASSERT_TRUE(waitForMore(QStringLiteral("_isPlaying =  false"), paused)) << app.log();
    EXPECT_TRUE(app.said(QStringLiteral("The local-file player is no longer on top: its film pauses"))) << app.log();
    saveShot(shot(window), kShots, "3_link_over_the_film.png");
    step("the catalogue player over the paused film");

    // Escape: the local film again, where it paused.
    const int stillPlaying = count(QStringLiteral("_isPlaying =  true"));
    key(window, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitForMore(QStringLiteral("currentPath : /videoPlay"), players + 1, 10000)) << app.log();
    // The page comes back into its frame, its logo shown until the kept film's picture covers it:
    // the film is looked at once the picture stands in its place with its pattern drawn.
    QImage back;
    ASSERT_TRUE(waitUntil([&] {
        const QRect last = middle;
        middle = middleOfPicture();
        back = shot(window);
        return !middle.isNull() && middle == last && regionOf(back, kPlayerLogo, middle, 6, 40).isNull()
               && patternDrawn(back, middle);
    }, 20000)) << "the kept film's picture is not back";
    saveShot(back, kShots, "4_film_still_paused.png");
    QElapsedTimer rest;
    rest.start();
    waitUntil([&] { return rest.elapsed() > 1500; }, 3000);
    EXPECT_LT(changedPixels(back, shot(window), middle), 10) << "the film plays on under its cover";
    EXPECT_EQ(count(QStringLiteral("_isPlaying =  true")), stillPlaying) << app.log();
    EXPECT_EQ(app.process.state(), QProcess::Running);
    step("the film kept, paused");
}

// A film named relative to the folder of the second launch is that folder's film, though the
// running program was started elsewhere: it opens and plays there.
TEST_F(HandedOverFilmEndToEnd, AFilmNamedRelativeToAnotherFolderOpensThatFolderFilm)
{
    // The running program's own folder holds no such film.
    app.process.setWorkingDirectory(run.dir.filePath(QStringLiteral("home")));
    app.start(run);
    window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /cinema"), 90000)) << app.log();
    step("catalogue");

    const auto [code, said] = handOverTo(run, QStringLiteral("a film.mp4"), run.dir.path());
    EXPECT_EQ(code, 0) << said.toStdString();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("Argument from another launch: ") + film, 30000)) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("_isPlaying =  true"), 60000)) << app.log();
    EXPECT_FALSE(app.said(QStringLiteral("could not be opened"))) << app.log();
    QRect middle;
    EXPECT_TRUE(waitUntil([&] { return !(middle = middleOfPicture()).isNull(); }, 20000)) << "no picture";
    saveShot(shot(window), kShots, "5_relative_film.png");
    step("the film of the launch's folder plays");
}

// A launch that finds no running program to hand over to (it looks under another runtime
// folder) while one runs on the same files: it says why and ends at once, and the running
// program goes on.
TEST_F(HandedOverFilmEndToEnd, ALaunchThatCannotReachTheRunningProgramSaysWhyAndEnds)
{
    app.start(run);
    window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /cinema"), 90000)) << app.log();
    step("catalogue");

    const QString otherRuntime = run.dir.filePath(QStringLiteral("other runtime"));
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    QFile::setPermissions(otherRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = run.env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime);
    const auto [code, said] = handOverTo(run, film, {}, env);
    ASSERT_NE(code, -1) << "the launch waits\n" << said.toStdString();
    EXPECT_NE(code, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("another V E S K Player is running"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("is already open in another process"))) << said.toStdString();
    EXPECT_EQ(app.process.state(), QProcess::Running) << app.log();
    step("the launch ended");
}

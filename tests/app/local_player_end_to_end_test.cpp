// The learner's first minute in the local-file player, in the real program,
// driven by real X input as a person drives it: the player from the menu rail,
// the file panel, a click on the middle of each slot (not its button), the path
// typed into the file dialog; the film plays under both lines; a double click
// gives full screen and the film plays on; a click pauses; Escape gives the
// window back; a slot's dialog closed by Escape leaves the film loaded.
#include "app/app_run_env.h"
#include "app/offline_run.h"
#include "app/screen_probe.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
const char *const kShots = "local_player";

// The file panel's slots over the player's page, the file button, the file
// dialog's list.
const QRgb kSlot = qRgb(0x3A, 0x3F, 0x38);
const QRgb kFileButton = qRgb(0xF5, 0xF5, 0xF5);
const QRgb kDialogList = qRgb(0xEF, 0xEF, 0xEF);
const QRect kWhole(0, 0, 900, 680);

void key(qulonglong window, const QStringList &keys)
{
    xdo({QStringLiteral("windowfocus"), QString::number(window)});
    xdo(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
}

void type(qulonglong window, const QString &text)
{
    xdo({QStringLiteral("windowfocus"), QString::number(window)});
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void doubleClick(qulonglong window, QPoint p)
{
    bringForward(window);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(p.x()),
         QString::number(p.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

// Pixels that differ between two looks at one area: the picture moves.
int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (!near(a.pixel(x, y), b.pixel(x, y), 30))
                ++changed;
    return changed;
}

class LocalPlayerEndToEnd : public ::testing::Test
{
protected:
    void step(const char *name) { std::printf("%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), name); }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        clock.start();
        // A black picture with a small moving pattern in its middle: the lines
        // stand out over the black, and the pattern shows the film plays.
        film = run.dir.filePath(QStringLiteral("film.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-loglevel", "error", "-f", "lavfi", "-i", "color=c=black:size=640x360:rate=25:duration=120",
                      "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=120", "-filter_complex",
                      "[0][1]overlay=240:135", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", film});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_TRUE(QFile::exists(film));
        english = run.dir.filePath(QStringLiteral("film.en.srt"));
        native = run.dir.filePath(QStringLiteral("film.fa.srt"));
        writeFile(english, "1\n00:00:00,000 --> 00:01:59,000\nrun far away\n\n");
        writeFile(native, "1\n00:00:00,000 --> 00:01:59,000\n\xd8\xaf\xd9\x88\xdb\x8c\xd8\xaf\xd9\x86\n\n");

        ASSERT_TRUE(serveEmptyCatalogue(api, run));
    }
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // How often the program has said this so far; waits count from a mark.
    int count(const QString &text) { return app.read().count(text); }
    bool waitForMore(const QString &text, int before, int timeoutMs = 30000)
    {
        return waitUntil([&] { return count(text) > before; }, timeoutMs);
    }

    // The file panel's three areas, once it is open over the empty player.
    QList<QRect> findSlots()
    {
        const QRect all = settledRegion(window, kSlot, QRect(0, 40, 820, 640), 20000, 4, 400);
        if (all.isNull())
            return {};
        // Three areas of one height, 10 apart.
        const int height = (all.height() - 20) / 3;
        QList<QRect> areas;
        for (int i = 0; i < 3; ++i)
            areas.append(QRect(all.left(), all.top() + i * (height + 10), all.width(), height));
        return areas;
    }

    // Clicks the middle of a slot's upper half (its icon and hint, not its
    // button), types the path into the dialog and takes it; done() says the
    // program has the file.
    bool chooseInSlot(const QRect &slot, const QString &path, const char *shotName,
                      const std::function<bool()> &done)
    {
        const QPoint middle(slot.center().x(), slot.top() + slot.height() / 3);
        if (!clickUntil(window, middle, [&] { return !regionOf(shot(window), kDialogList, kWhole, 4, 2000).isNull(); },
                        20000))
            return false;
        saveShot(shot(window), kShots, shotName);
        // The dialog's path field, as its own shortcut opens it.
        key(window, {QStringLiteral("ctrl+l")});
        type(window, path);
        key(window, {QStringLiteral("Return")});
        return waitUntil(done, 30000)
               && waitUntil([&] { return regionOf(shot(window), kDialogList, kWhole, 4, 2000).isNull(); }, 20000);
    }

    // The file button, at the picture's side: at the left in Persian, at the right in English.
    QRect fileButton()
    {
        const QImage now = shot(window);
        const QRect left = regionOf(now, kFileButton, QRect(0, 40, 120, 640), 6, 100);
        return left.isNull() ? regionOf(now, kFileButton, QRect(700, 40, 120, 640), 6, 100) : left;
    }

    // The black picture as it stands now.
    QRect picture() { return regionOf(shot(window), qRgb(0, 0, 0), QRect(0, 0, 820, 680), 3, 2000); }

    QElapsedTimer clock;
    FakeApiServer api;
    RunEnv run;
    App app;
    qulonglong window = 0;
    QString film;
    QString english;
    QString native;
};

} // namespace

TEST_F(LocalPlayerEndToEnd, FilesChosenByTheirSlotsPlayAndTheClicksAndEscapeDoWhatAPersonExpects)
{
    app.start(run);
    window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /cinema"), 90000)) << app.log();
    step("catalogue");

    // The player is the rail's entry below the lit catalogue.
    ASSERT_GT(measureMenuPitch(app, window), 0) << app.log();
    step("player");

    // The panel, from the file button at the picture's side.
    QList<QRect> areas;
    ASSERT_TRUE(waitUntil([&] {
        const QRect button = fileButton();
        if (button.isNull())
            return false;
        click(window, button.center());
        areas = findSlots();
        return areas.size() == 3;
    }, 30000)) << "no file panel";
    saveShot(shot(window), kShots, "1_panel.png");
    step("panel");

    const int playing = count(QStringLiteral("_isPlaying =  true"));
    ASSERT_TRUE(chooseInSlot(areas[0], film, "2_film_dialog.png", [&] {
        return count(QStringLiteral("_isPlaying =  true")) > playing;
    })) << "the film did not open\n" << app.log();
    step("film");
    const int parsed = count(QStringLiteral("SubttileParser - parse - matches length"));
    ASSERT_TRUE(chooseInSlot(areas[1], english, "3_english_dialog.png", [&] {
        return count(QStringLiteral("SubttileParser - parse - matches length")) > parsed;
    })) << "the English subtitle did not open\n" << app.log();
    ASSERT_TRUE(chooseInSlot(areas[2], native, "4_native_dialog.png", [&] {
        return app.said(QStringLiteral("fa subtitle parsed res  true"));
    })) << "the native subtitle did not open\n" << app.log();
    step("subtitles");

    // Beside the areas the panel closes; the film plays under both lines.
    ASSERT_TRUE(clickUntil(window, QPoint(areas[0].left() - 30, areas[0].top() + 10),
                           [&] { return regionOf(shot(window), kSlot, kWhole, 4, 400).isNull(); }, 20000))
        << "the panel stayed";
    QRect pic;
    QImage lines;
    ASSERT_TRUE(waitUntil([&] {
        pic = picture();
        lines = shot(window);
        return !pic.isNull()
               && !regionOf(lines, kEnglishStrip, QRect(pic.left(), pic.center().y(), pic.width(), pic.height() / 2), 3, 40).isNull()
               && !regionOf(lines, kPersianPanel, QRect(pic.left(), pic.top(), pic.width(), 80), 3, 40).isNull();
    }, 20000)) << "the lines do not show over the picture";
    saveShot(lines, kShots, "5_playing.png");
    step("playing under both lines");

    // A double click: full screen, and the film plays on.
    const QPoint onPicture(pic.left() + 100, pic.top() + 150);
    const int fullScreens = count(QStringLiteral("IS_FULLSCREEN : true"));
    doubleClick(window, onPicture);
    ASSERT_TRUE(waitForMore(QStringLiteral("IS_FULLSCREEN : true"), fullScreens, 10000)) << app.log();
    QRect middle;
    ASSERT_TRUE(waitUntil([&] {
        pic = picture();
        // The moving pattern in the middle of the picture.
        middle = QRect(pic.center().x() - 90, pic.center().y() - 50, 180, 95);
        return !pic.isNull();
    }, 10000));
    const QImage first = shot(window);
    saveShot(first, kShots, "6_full_screen.png");
    EXPECT_TRUE(waitUntil([&] { return changedPixels(first, shot(window), middle) > 50; }, 10000))
        << "the picture stands still after the double click";
    step("full screen, playing");

    // A click pauses.
    const int paused = count(QStringLiteral("_isPlaying =  false"));
    click(window, onPicture);
    ASSERT_TRUE(waitForMore(QStringLiteral("_isPlaying =  false"), paused, 10000)) << app.log();
    saveShot(shot(window), kShots, "7_paused.png");
    step("paused");

    // Escape: the window again, the film still there.
    const int windowed = count(QStringLiteral("IS_FULLSCREEN : false"));
    key(window, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitForMore(QStringLiteral("IS_FULLSCREEN : false"), windowed, 10000)) << app.log();
    step("window");

    // A slot's dialog closed by Escape: the film stays, the page stays.
    const int leftPlayer = count(QStringLiteral("currentPath : /cinema"));
    ASSERT_TRUE(waitUntil([&] {
        const QRect button = fileButton();
        if (button.isNull())
            return false;
        click(window, button.center());
        return waitUntil([&] { return !regionOf(shot(window), kSlot, kWhole, 4, 400).isNull(); }, 5000);
    }, 30000)) << "no file panel over the paused film";
    const QPoint filmSlot(areas[0].center().x(), areas[0].top() + areas[0].height() / 3);
    ASSERT_TRUE(clickUntil(window, filmSlot, [&] { return !regionOf(shot(window), kDialogList, kWhole, 4, 2000).isNull(); },
                           20000));
    saveShot(shot(window), kShots, "8_dialog_over_the_film.png");
    const int cancelled = count(QStringLiteral("file select canceled"));
    key(window, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitForMore(QStringLiteral("file select canceled"), cancelled, 10000)) << app.log();
    EXPECT_TRUE(waitUntil([&] { return regionOf(shot(window), kDialogList, kWhole, 4, 2000).isNull(); }, 10000));
    // The next Escape closes the panel, and the picture is there under it.
    key(window, {QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return regionOf(shot(window), kSlot, kWhole, 4, 400).isNull() && !picture().isNull(); },
                          10000));
    saveShot(shot(window), kShots, "9_film_kept.png");
    EXPECT_EQ(count(QStringLiteral("currentPath : /cinema")), leftPlayer) << "Escape left the player\n" << app.log();
    EXPECT_FALSE(app.said(QStringLiteral("video open failed")));
    step("dialog closed, film kept");
}

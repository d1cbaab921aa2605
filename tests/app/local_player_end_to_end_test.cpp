// The learner's first minute in the local-file player, in the real program,
// driven by real X input as a person drives it: the player from the menu rail,
// the file panel, a click on the middle of each slot (not its button), the path
// typed into the file dialog; the film plays under both lines; a double click
// gives full screen (the window covers the display) and the film plays on; a
// click pauses (the picture stands still); Escape gives the window back where
// it was, the film still paused in it; a slot's dialog closed by Escape leaves
// the film loaded.
#include "app/app_run_env.h"
#include "app/offline_run.h"
#include "app/screen_probe.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <QGuiApplication>
#include <QScreen>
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
// The file button is drawn from the palette's button colour, a little lighter at its top.
const QRgb kFileButton = qRgb(0x56, 0x5A, 0x51);
// The file dialog's list, drawn on the palette's base (the theme's panel).
const QRgb kDialogList = qRgb(0x27, 0x2C, 0x23);
const QRect kWhole(0, 0, 900, 680);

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

// The window's place and size on the display, as the X server has them.
QRect windowGeometry(qulonglong window)
{
    return parseShellGeometry(runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                   QStringLiteral("--shell"), QString::number(window)}));
}

class LocalPlayerEndToEnd : public ::testing::Test
{
protected:
    void step(const char *name) { std::printf("%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), name); }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        clock.start();
        film = run.dir.filePath(QStringLiteral("film.mp4"));
        ASSERT_TRUE(makePatternFilm(film));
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
        // Right of the file button (the pages are Persian), whose shading passes through the slots' colour.
        const QRect all = settledRegion(window, kSlot, QRect(76, 40, 744, 640), 20000, 4, 400);
        if (all.isNull())
            return {};
        // Three areas of one height, 10 apart.
        const int height = (all.height() - 20) / 3;
        QList<QRect> areas;
        for (int i = 0; i < 3; ++i)
            areas.append(QRect(all.left(), all.top() + i * (height + 10), all.width(), height));
        return areas;
    }

    // Clicks a slot's upper half (its hint, not its button) a quarter of the way
    // in, beside the learner's panel whose centred buttons stand over the middle
    // slot once a film plays, types the path into the dialog and takes it;
    // done() says the program has the file.
    bool chooseInSlot(const QRect &slot, const QString &path, const char *shotName,
                      const std::function<bool()> &done)
    {
        const QPoint middle(slot.left() + slot.width() / 4, slot.top() + slot.height() / 3);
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

    // The black picture as it stands now: in the window beside the menu rail, or over the whole display.
    QRect picture() { return regionOf(shot(window), qRgb(0, 0, 0), QRect(0, 0, 820, 680), 3, 2000); }
    QRect fullScreenPicture() { return regionOf(shot(window), qRgb(0, 0, 0), QRect(), 3, 2000); }

    // The moving pattern in the middle of a picture.
    static QRect patternOf(const QRect &pic) { return QRect(pic.center().x() - 90, pic.center().y() - 50, 180, 95); }

    // The pattern stands still: alike in looks half a second apart for a second and a half (a
    // film that plays moves it every frame).
    bool standsStill(const QRect &area, int timeoutMs)
    {
        return waitUntil([&] {
            QImage last = shot(window);
            for (int look = 0; look < 3; ++look) {
                QElapsedTimer pause;
                pause.start();
                waitUntil([&] { return pause.elapsed() >= 500; }, 1000);
                const QImage now = shot(window);
                if (changedPixels(last, now, area) > 10)
                    return false;
                last = now;
            }
            return true;
        }, timeoutMs);
    }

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
    const QRect panelArea = areas[0] | areas[1] | areas[2];
    const bool panelClosed = clickUntil(window, QPoint(areas[0].left() - 30, areas[0].top() + 10),
                                        [&] { return regionOf(shot(window), kSlot, panelArea, 4, 400).isNull(); }, 20000);
    if (!panelClosed)
        saveShot(shot(window), kShots, "5_panel_stayed.png");
    ASSERT_TRUE(panelClosed) << "the panel stayed";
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

    // A double click: full screen. The title bar goes and the picture reaches the window's top
    // edge; where a window manager honours the request the window covers the display too (the
    // bare test display has none, so the window keeps its place there). The film plays on.
    const QRect windowed = windowGeometry(window);
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    ASSERT_NE(windowed, display) << "the window covers the display before full screen";
    const QRect inWindow = pic;
    ASSERT_GT(inWindow.top(), 10) << "the picture stands under the title bar in the window";
    const QPoint onPicture(pic.left() + 100, pic.top() + 150);
    doubleClick(window, onPicture);
    QRect middle;
    ASSERT_TRUE(waitUntil([&] {
        pic = fullScreenPicture();
        middle = patternOf(pic);
        const QRect placed = windowGeometry(window);
        return !pic.isNull() && pic.top() <= 2 && pic.width() >= inWindow.width() && (placed == windowed || placed == display);
    }, 10000)) << "the double click did not give full screen: the picture stands at " << pic.x() << "," << pic.y()
               << " " << pic.width() << "x" << pic.height() << "\n" << app.log();
    const QImage first = shot(window);
    saveShot(first, kShots, "6_full_screen.png");
    EXPECT_TRUE(waitUntil([&] { return changedPixels(first, shot(window), middle) > 50; }, 10000))
        << "the picture stands still after the double click";
    step("full screen, playing");

    // A click pauses: the picture stands still.
    click(window, QPoint(pic.left() + 100, pic.top() + 150));
    ASSERT_TRUE(standsStill(middle, 15000)) << "the film plays on after the click\n" << app.log();
    saveShot(shot(window), kShots, "7_paused.png");
    step("paused");

    // Escape: the window again where it was, the title bar over the picture, the film still there
    // and still paused.
    key(window, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] {
        pic = picture();
        return windowGeometry(window) == windowed && std::abs(pic.top() - inWindow.top()) <= 2;
    }, 10000)) << "Escape did not give the window back: the picture stands at " << pic.x() << "," << pic.y()
               << "\n" << app.log();
    EXPECT_TRUE(standsStill(patternOf(pic), 15000)) << "the film plays again after Escape";
    saveShot(shot(window), kShots, "7b_window_again.png");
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

// With the control bar shown and the English line on screen, the seek bar's
// track stands clear below the line: a click on the track under the line
// seeks there and looks nothing up, and a drag along the track seeks. A square
// film in "stretched" fills the page, in "video_ratio" it keeps its bars.
// The film is handed to the program at its start, its subtitle by a second launch.
TEST_F(LocalPlayerEndToEnd, TheTrackUnderTheEnglishLineSeeksAndASquareFilmStretchesOverThePage)
{
    const char *const shots = "seek_under_the_line";
    const QRgb square = qRgb(0x30, 0x70, 0xC0);
    const QString film = run.dir.filePath(QStringLiteral("square.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-f", "lavfi", "-i",
                                            "color=c=0x3070C0:size=480x480:rate=25:duration=120", "-c:v", "libx264",
                                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", film});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && QFile::exists(film));
    const QString subtitle = run.dir.filePath(QStringLiteral("square.en.srt"));
    writeFile(subtitle, "1\n00:00:00,000 --> 00:01:59,000\nreading this line\n\n");

    app.start(run, {film});
    window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("_isPlaying =  true"), 120000)) << app.log();
    step("film playing");

    // The subtitle handed over asks for its role: English.
    QProcess second;
    second.setProcessEnvironment(run.env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(kProgram, {subtitle});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second launch did not end";
    ASSERT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    const QRgb confirm = kConfirmLabel;
    const int parsed = count(QStringLiteral("SubttileParser - parse - matches length"));
    const bool answered = waitUntil([&] {
        // Where the dialog stands once it has grown in.
        const QRect label = settledLabelOnCard(window, confirm, kWhole, 5000);
        if (label.isNull())
            return false;
        click(window, label.center());
        return waitForMore(QStringLiteral("SubttileParser - parse - matches length"), parsed, 5000);
    }, 60000);
    saveShot(shot(window), shots, answered ? "0_question.png" : "0_question_failed.png");
    ASSERT_TRUE(answered) << "the subtitle's question\n" << app.log();
    step("subtitle");

    // The picture whole, the pointer away from it (over the menu), so the bar is hidden.
    // The page, beside the menu rail at its end.
    const QRect page(0, 32, 820, 648);
    const QPoint away(860, 600);
    QRect picture;
    ASSERT_TRUE(waitUntil([&] {
        const QRect now = regionOf(hoverShot(window, away), square, page, 30, 2000);
        const bool still = !now.isNull() && now == picture;
        picture = now;
        return still && picture.width() > 300;
    }, 30000)) << "no picture";
    saveShot(shot(window), shots, "1_video_ratio.png");
    // A click on the picture pauses it, so the played part stays where a seek puts it.
    const int pauses = count(QStringLiteral("_isPlaying =  false"));
    click(window, QPoint(picture.center().x(), picture.top() + 60));
    ASSERT_TRUE(waitForMore(QStringLiteral("_isPlaying =  false"), pauses, 10000)) << app.log();
    step("paused");

    // The bar shown by the pointer over the picture; the line raised above it.
    const QPoint over(picture.center().x(), picture.top() + 80);
    const QRect bottom(picture.left(), picture.bottom() - 160, picture.width(), 161);
    // Above the bar's button row, whose glyphs and times are as light as the line's letters.
    const QRect aboveRow(bottom.left(), bottom.top(), bottom.width(), 100);
    QImage look;
    QRect letters;
    const bool raised = waitUntil([&] {
        look = hoverShot(window, over);
        letters = regionOf(look, kLineLetters, aboveRow, 40, 4);
        return !letters.isNull();
    }, 20000);
    saveShot(look, shots, "2_bar_and_line.png");
    ASSERT_TRUE(raised) << "no raised English line: letters " << letters.top() << " to " << letters.bottom()
                        << ", the picture ends at " << picture.bottom();
    // The track: the row of the bar's left stretch (beside the line's words) that is lighter
    // than the film around it
    const int trackX = picture.left() + 90;
    ASSERT_LT(trackX, letters.left() - 20) << "the line reaches the track's start";
    int trackY = -1;
    // (Or red where the film has played: either way unlike the picture above and below it.)
    for (int y = bottom.top(); y <= bottom.bottom() && trackY < 0; ++y)
        if (!near(look.pixel(trackX, y), look.pixel(trackX, y - 6), 30) && !near(look.pixel(trackX, y), look.pixel(trackX, y + 6), 30))
            trackY = y + 1;
    ASSERT_GE(trackY, 0) << "no track";
    // The line's strip ends where the darker strip under its letters gives way to the picture.
    const int lineX = letters.center().x();
    int stripBottom = letters.bottom();
    while (stripBottom < picture.bottom() && qGray(look.pixel(lineX, stripBottom + 1)) < 50)
        ++stripBottom;
    EXPECT_LT(stripBottom, trackY - 2) << "the line's strip reaches " << stripBottom << ", the track lies at " << trackY;
    step("line above the track");

    // The played part (red) ends where the film stands.
    const QRect trackRow(picture.left() + 70, trackY - 1, picture.width() - 140, 3);
    const auto playedTo = [&](const QImage &image) {
        const QRect red = regionOf(image, qRgb(0xFF, 0, 0), trackRow, 60, 1);
        return red.isNull() ? -1 : red.right();
    };
    // A click on the track under the middle of the line.
    const QPoint under(lineX, trackY);
    click(window, under);
    int played = -1;
    EXPECT_TRUE(waitUntil([&] {
        look = hoverShot(window, under);
        played = playedTo(look);
        return std::abs(played - under.x()) < 14;
    }, 10000)) << "clicked at " << under.x() << ", the played part ends at " << played;
    saveShot(look, shots, "3_clicked_under_the_line.png");
    EXPECT_FALSE(app.said(QStringLiteral("selectedText :: "))) << "the click looked a word up\n" << app.log();
    EXPECT_TRUE(regionOf(look, kEntryHeader, kWhole).isNull()) << "an entries popup opened";
    step("click seeks");

    // A drag along the track, from a quarter to three quarters.
    const QPoint from(trackRow.left() + 10 + trackRow.width() / 4, trackY);
    const QPoint to(trackRow.right() - 10 - trackRow.width() / 4, trackY);
    drag(window, from, to);
    EXPECT_TRUE(waitUntil([&] {
        look = hoverShot(window, to);
        played = playedTo(look);
        return std::abs(played - to.x()) < 14;
    }, 10000)) << "dragged to " << to.x() << ", the played part ends at " << played;
    saveShot(look, shots, "4_dragged.png");
    EXPECT_FALSE(app.said(QStringLiteral("selectedText :: "))) << "the drag looked a word up\n" << app.log();
    step("drag seeks");

    // The display-mode button stands at one end of the panel's row (which end follows the
    // interface's direction; the row keeps 64 from the page's sides, where the file button
    // stands): the film then fills the page's width, and again it keeps its own ratio. The row
    // stands clear of the English line, above it: it is looked for as the first band over the
    // line's letters that crosses four white icons or more.
    const auto ends = [&] {
        const QImage now = hoverShot(window, over);
        for (int rowY = picture.top() + 20; rowY < letters.top() - 20; rowY += 4) {
            QList<int> starts;
            int lastWhite = -100;
            for (int x = 8 + 64; x < 812 - 64; ++x) {
                bool white = false;
                for (int y = rowY - 6; y <= rowY + 6 && !white; ++y)
                    white = near(now.pixel(x, y), qRgb(0xFF, 0xFF, 0xFF), 30);
                if (white && x - lastWhite > 10)
                    starts << x;
                if (white)
                    lastWhite = x;
            }
            if (starts.size() >= 4)
                return QList<QPoint>{QPoint(starts.first() + 10, rowY), QPoint(lastWhite - 10, rowY)};
        }
        return QList<QPoint>{};
    };
    // Measured on a band across the page's upper part, clear of the file button, the
    // panel and the line.
    const QRect band(page.left(), picture.top() + 60, page.width(), 100);
    const auto filmWidth = [&] { return regionOf(hoverShot(window, away), square, band, 30, 200).width(); };
    const int ownWidth = filmWidth();
    EXPECT_NEAR(ownWidth, picture.width(), 6);
    QList<QPoint> buttons;
    ASSERT_TRUE(waitUntil([&] { return !(buttons = ends()).isEmpty(); }, 10000)) << "no panel row";
    QPoint displayMode;
    for (const QPoint &end : buttons) {
        click(window, end);
        if (waitUntil([&] { return filmWidth() > ownWidth + 80; }, 4000)) {
            displayMode = end;
            break;
        }
    }
    const QImage stretched = hoverShot(window, away);
    saveShot(stretched, shots, "5_stretched.png");
    ASSERT_FALSE(displayMode.isNull()) << "the film did not fill the page\n" << app.log();
    const QRect filled = regionOf(stretched, square, band, 30, 200);
    EXPECT_LT(filled.left(), picture.left() - 40) << "stretched: its left side is not the film's";
    EXPECT_GT(filled.right(), picture.right() + 40) << "stretched: its right side is not the film's";
    step("stretched");

    click(window, displayMode);
    int width = 0;
    EXPECT_TRUE(waitUntil([&] { return std::abs((width = filmWidth()) - ownWidth) < 6; }, 10000))
        << "the film's ratio did not come back: " << width << " wide, " << ownWidth << " before";
    saveShot(shot(window), shots, "6_video_ratio_again.png");
    step("video ratio again");
}

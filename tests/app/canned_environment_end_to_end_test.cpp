// The canned environment on a machine cut off from every network: the real
// program with "--env test", in a network namespace of its own where only the
// loopback exists, shows the home with its canned posters, takes the canned
// login into the account page and the presenter panel, opens an item's details
// with its actors and subtitle, plays the canned film of a chosen quality under
// the canned English and Persian lines, shows a dragged word's entry and saves
// it to the Leitner box, and answers a word the dictionary lacks with a canned
// translation marked as such; no analytics event is sent.
#include "app/app_run_env.h"
#include "app/screen_probe.h"
#include "app/stored_words.h"
#include "data/local/lite_db_zip_fixture.h"

#include "core/config/app_config.h"
#include "data/datasource/local/local_db_settings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <climits>
#include <cstdio>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
const char *const kShots = "canned";
const QRect kWhole(0, 0, 900, 680);

// The canned posters of the home's first row and the pictures of the first
// film's actors (tools/canned/make_canned_content.sh).
const QRgb kFirstPoster = qRgb(0xC2, 0x41, 0x0C);
const QRgb kSecondPoster = qRgb(0x1D, 0x4E, 0xD8);
const QRgb kActors[] = {qRgb(0x9D, 0x17, 0x4D), qRgb(0x4D, 0x7C, 0x0F), qRgb(0x6D, 0x28, 0xD9)};
// The canned film's field and the box that crosses it.
const QRgb kFilm = qRgb(0x1E, 0x3A, 0x5F);
const QRgb kFilmBox = qRgb(0xF8, 0xB4, 0x00);

// The canned translation's mark.
const QRgb kCannedMark = qRgb(0xF5, 0x9E, 0x0B);

enum RailEntry { Cinema = 0, Player = 1, Account = 6 };

// The run's dictionary: the first words of the canned lines.
const QStringList kDictionaryWords{"hello", "films", "drag", "save", "review", "listen", "see"};

// Why the namespace cannot be made, or "" when it can.
QString namespaceRefusal()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("unshare"), {"-rn", "sh", "-c", "ip link set lo up"});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("unshare did not run: ") + probe.errorString();
    if (probe.exitCode() != 0)
        return QString::fromLocal8Bit(probe.readAll()).trimmed();
    return {};
}

// The bounding box of the largest patch of one colour (on a grid of every
// other pixel): a picture, not the few letters of that colour elsewhere.
QRect patchOf(const QImage &image, QRgb colour, QRect within, int tolerance = 24)
{
    within = within.intersected(image.rect());
    const int w = (within.width() + 1) / 2, h = (within.height() + 1) / 2;
    QList<int> seen(w * h, 0);
    const auto match = [&](int gx, int gy) {
        return near(image.pixel(within.left() + 2 * gx, within.top() + 2 * gy), colour, tolerance);
    };
    QRect best;
    int bestCount = 0;
    for (int start = 0; start < w * h; ++start) {
        if (seen[start] || !match(start % w, start / w))
            continue;
        QList<int> stack{start};
        seen[start] = 1;
        int count = 0, left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        while (!stack.isEmpty()) {
            const int at = stack.takeLast();
            const int gx = at % w, gy = at / w;
            ++count;
            left = qMin(left, gx); right = qMax(right, gx);
            top = qMin(top, gy); bottom = qMax(bottom, gy);
            for (const auto &[dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = gx + dx, ny = gy + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !match(nx, ny))
                    continue;
                seen[ny * w + nx] = 1;
                stack.append(ny * w + nx);
            }
        }
        if (count > bestCount) {
            bestCount = count;
            best = QRect(QPoint(within.left() + 2 * left, within.top() + 2 * top),
                         QPoint(within.left() + 2 * right, within.top() + 2 * bottom));
        }
    }
    return bestCount < 20 ? QRect() : best;
}

class CannedEnvironmentEndToEnd : public ::testing::Test
{
protected:
    // Where the time goes, for a slow run on a loaded machine.
    void step(const char *name) { std::printf("%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), name); }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        clock.start();
        // A dictionary of the first words of the canned lines, so the first
        // start's import is short; the lines' last words are not in it.
        const QByteArray words = lite_db_fixture::fewWords(kDictionaryWords);
        const QString asset = run.dir.filePath(QStringLiteral("dictionary.asset"));
        QFile file(asset);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lite_db_fixture::aesZip(words, getLiteDbPassword(LocalDbSettings::fromConfig(TestConfig())).toUtf8()));
        file.close();
        run.env.insert(QStringLiteral("VESK_DICTIONARY_ASSET"), asset);
    }

    // The program inside a network namespace of its own, the loopback up. The
    // shell and unshare hand their process over to the program (exec), so its
    // window carries this process's id.
    void start()
    {
        app.process.setProcessEnvironment(run.env);
        app.process.setProcessChannelMode(QProcess::MergedChannels);
        app.process.start(QStringLiteral("unshare"),
                          {"-rn", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"", kProgram, "--env", "test"});
        ASSERT_TRUE(app.process.waitForStarted(10000));
    }

    int countSaid(const QString &text) { return int(app.read().count(text)); }

    // The home's first row once it is laid out: both posters drawn, each a
    // card's height (`minHeight`), the first item at the row's start (the
    // right, in Persian), alike in two looks in a row. The row is laid out from
    // the left for a moment before it turns, and on a busy machine the page may
    // still stand lower than its place, the posters cut by the window's foot.
    bool homePosters(qulonglong window, QRect &first, QRect &second, int minHeight)
    {
        QRect lastFirst, lastSecond;
        return waitUntil([&] {
            const QImage now = shot(window);
            first = patchOf(now, kFirstPoster, kWhole);
            second = patchOf(now, kSecondPoster, kWhole);
            const bool placed = !first.isNull() && !second.isNull() && first.left() > second.right()
                                && first.height() > minHeight && second.height() > minHeight;
            const bool same = first == lastFirst && second == lastSecond;
            lastFirst = first;
            lastSecond = second;
            return placed && same;
        }, 30000);
    }

    // Clicks a menu entry of the rail, found from the lit one.
    bool openFromRail(qulonglong window, RailEntry lit, RailEntry target, const QString &destination)
    {
        const QRect active = settledRegion(window, kActiveEntry, kMenuRail, 20000);
        if (active.isNull())
            return false;
        const int before = countSaid(destination);
        return clickUntil(window, active.center() + QPoint(0, (target - lit) * entryPitch),
                          [&] { return countSaid(destination) > before; }, 30000);
    }

    QElapsedTimer clock;
    RunEnv run;
    App app;
    int entryPitch = 0;
};

} // namespace

TEST_F(CannedEnvironmentEndToEnd, EveryRoadIsWalkedWithNoNetworkAndNothingIsSent)
{
    const QString refusal = namespaceRefusal();
    ASSERT_TRUE(refusal.isEmpty()) << "this test needs a network namespace of its own in a user namespace "
                                      "(unshare -rn) and it was refused: "
                                   << refusal.toStdString();
    start();
    const qulonglong window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("Canned images and films served at http://127.0.0.1:"), 30000))
        << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /cinema"), 120000)) << app.log();
    step("catalogue home");

    // The home: the first row's posters drawn from the canned images, each a
    // card's height (an image that failed would show the error icon instead).
    QRect first, second;
    const int cardHeight = 150;
    const bool drawn = homePosters(window, first, second, cardHeight);
    saveShot(shot(window), kShots, "home.png");
    ASSERT_TRUE(drawn) << "the first row's posters are not drawn whole in their order (" << first.height() << ", "
                       << second.height() << " high)\n" << app.log();
    EXPECT_GT(first.height(), cardHeight);
    EXPECT_GT(second.height(), cardHeight);
    step("posters drawn");

    // The canned login: any address and password.
    entryPitch = measureMenuPitch(app, window);
    ASSERT_GT(entryPitch, 0) << "the menu's entries are not where a click reaches them\n" << app.log();
    ASSERT_TRUE(openFromRail(window, Player, Account, QStringLiteral("auth_login"))) << app.log();
    settledRegion(window, kActiveEntry, kMenuRail, 20000);
    saveShot(shot(window), kShots, "login.png");
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    for (const char *typed : {"learner@example.org", "canned-password"}) {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QString::fromLatin1(typed)});
        xdo({QStringLiteral("key"), QStringLiteral("Return")});
    }
    // The canned login names the canned movie source, which is checked and stored.
    ASSERT_TRUE(app.waitToSay(QStringLiteral("check source is  success 1"), 30000)) << app.log();
    step("logged in");
    // The login opened from the rail pops back to "/auth", which the route guard sends on to
    // the account page.
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /account"), 30000)) << app.log();
    saveShot(shot(window), kShots, "after_login.png");

    // The account page, then the presenter panel behind its button (the
    // theme's green, under the pink exit button).
    const QRect page(0, 40, 810, 640);
    // The login's success note may still lie over the presenter button: the button is looked
    // for once the note has gone, and a click on the note would not reach it.
    const bool noteGone = waitForNoteGone(window, kSuccessNote, page, 30000);
    saveShot(shot(window), kShots, "account_note_gone.png");
    ASSERT_TRUE(noteGone) << "the login's success note does not go";
    // Looked for until it stands still: the page slides in, and a click at where the button was
    // during the slide finds nothing. The button is the one patch of its green, not the bounds
    // of every pixel of that green under the exit button.
    const QRect presenterButton = settled(window, [&](const QImage &now) {
        const QRect exit = regionOf(now, qRgb(0xE9, 0x1E, 0x63), page, 24, 40);
        return exit.isNull() ? QRect() : patchOf(now, kActiveEntry, QRect(0, exit.bottom(), 810, 120), 30);
    }, 20000);
    saveShot(shot(window), kShots, "account.png");
    ASSERT_FALSE(presenterButton.isNull()) << "no exit and presenter buttons on the account page";
    ASSERT_TRUE(clickUntil(window, presenterButton.center(),
                           [&] { return app.said(QStringLiteral("destination : /presenter")); }, 30000))
        << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("/api/discount/getPresenterInfo"), 20000)) << app.log();
    // The panel's cards stand once the canned answer is in.
    const QRgb card = qRgb(0x43, 0x48, 0x3E);
    const QRect details = settledRegion(window, card, page, 20000, 12, 200);
    saveShot(shot(window), kShots, "presenter.png");
    EXPECT_FALSE(details.isNull()) << "the presenter's details are not shown";
    step("account and presenter panel");

    // Back on the home, the first film's details: its poster, its actors'
    // pictures and, further down, its subtitle.
    ASSERT_TRUE(openFromRail(window, Account, Cinema, QStringLiteral("destination : /cinema"))) << app.log();
    ASSERT_TRUE(homePosters(window, first, second, cardHeight)) << "the posters are not back";
    ASSERT_TRUE(clickUntil(window, first.center(),
                           [&] { return app.said(QStringLiteral("destination : /cinema/cinema_detailes")); }, 30000))
        << app.log();
    QRect subtitleButton;
    QImage detailsPage;
    waitUntil([&] {
        bringForward(window);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QStringLiteral("400"),
             QStringLiteral("450"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
             QStringLiteral("5")});
        detailsPage = shot(window);
        // The button alone, as tall as a button: a snack bar of a green near its own may still show.
        subtitleButton = patchOf(detailsPage, kSubtitleButton, page);
        return !subtitleButton.isNull() && subtitleButton.bottom() < 660 && subtitleButton.height() < 60
               && subtitleButton == patchOf(shot(window), kSubtitleButton, page);
    }, 30000);
    saveShot(detailsPage, kShots, "details.png");
    ASSERT_FALSE(subtitleButton.isNull()) << "no subtitle on the details page";
    EXPECT_GT(patchOf(detailsPage, kFirstPoster, kWhole).height(), 150) << "no poster on the details page";
    for (QRgb actor : kActors)
        EXPECT_GT(patchOf(detailsPage, actor, page).height(), 60) << "an actor's picture is not drawn: " << std::hex << actor;
    step("details page");

    // The subtitle asks the canned movie source for its links; the first
    // quality, in the white card of the video choice, opens the player.
    const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
    ASSERT_TRUE(clickUntil(window, subtitleButton.center(),
                           [&] { return !regionOf(shot(window), white, page, 8, 2000).isNull(); }, 30000))
        << app.log();
    // The quality buttons, one under the other, looked for again before each
    // click: the card lays its buttons out as it grows.
    QRect upper, lower;
    const bool chosen = waitUntil([&] {
        const QImage now = shot(window);
        const QRect choice = regionOf(now, white, page, 8, 2000);
        const QRect one = choice.isNull() ? QRect() : patchOf(now, kLinkButton, choice, 40);
        if (one.isNull())
            return false;
        const QRect above = patchOf(now, kLinkButton, QRect(choice.left(), choice.top(), choice.width(), one.top() - choice.top()), 40);
        const QRect below = patchOf(now, kLinkButton, QRect(choice.left(), one.bottom() + 1, choice.width(), choice.bottom() - one.bottom()), 40);
        upper = above.isNull() ? one : above;
        lower = above.isNull() ? below : one;
        if (upper.isNull() || lower.isNull() || upper != patchOf(shot(window), kLinkButton, upper.adjusted(-4, -4, 4, 4), 40))
            return false;
        saveShot(now, kShots, "quality.png");
        click(window, upper.center());
        return app.waitToSay(QStringLiteral("showSelectVideoDialog : 360p"), 5000);
    }, 30000);
    ASSERT_TRUE(chosen) << "no quality chosen (two buttons: " << !upper.isNull() << !lower.isNull() << ")\n" << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /player"), 30000)) << app.log();
    step("quality chosen");

    // The canned film plays, the right way up, between the Persian line above
    // it and the English line below, its box crossing it.
    const QRect upperBar(0, 0, 900, 145);
    const QRect lowerBar(0, 535, 900, 145);
    const QRect picture(0, 150, 900, 380);
    const QPoint hover(200, 250);
    FilmUnderLines look;
    ASSERT_TRUE(waitForFilmUnderLines(window, kFilm, 20, picture, upperBar, lowerBar, hover, look))
        << "film " << look.film.width() << " English " << !look.english.isNull() << " Persian "
        << !look.persian.isNull() << "\n" << app.log();
    const QImage &playing = look.image;
    const QRect film = look.film, english = look.english, persian = look.persian;
    const QRect box = regionOf(playing, kFilmBox, film, 30);
    saveShot(playing, kShots, "player.png");
    ASSERT_FALSE(box.isNull()) << "no box on the film";
    EXPECT_FALSE(regionOf(playing, kLineLetters, english, 40, 4).isNull()) << "no English letters";
    EXPECT_FALSE(regionOf(playing, kLineLetters, persian, 40, 4).isNull()) << "no Persian letters";
    // The film's running time is written at its top.
    const QRect top(film.left(), film.top(), film.width(), film.height() / 4);
    const QRect foot(film.left(), film.bottom() - film.height() / 4, film.width(), film.height() / 4);
    EXPECT_FALSE(regionOf(playing, white, top, 30, 40).isNull()) << "no writing at the film's top";
    EXPECT_TRUE(regionOf(playing, white, foot, 30, 40).isNull()) << "writing at the film's foot: upside down";
    EXPECT_TRUE(waitUntil([&] { return regionOf(shot(window), kFilmBox, film, 30).left() != box.left(); }, 10000))
        << "the film stands still";
    step("film under both lines");

    // A dragged first word: its entry from the dictionary, saved to the Leitner
    // box (the second button of the pink bar, then the question's confirmation).
    const int selections = countSaid(QStringLiteral("selectedText :: "));
    QRect header;
    for (int attempt = 0; attempt < 4 && header.isNull(); ++attempt) {
        const QRect word = findFirstWord(window, hover, kEnglishStrip, lowerBar);
        if (word.isNull())
            continue;
        const int y = word.center().y();
        drag(window, QPoint(word.left() + 1, y), QPoint(word.right() - 1, y));
        if (!waitUntil([&] { return countSaid(QStringLiteral("selectedText :: ")) > selections; }, 8000))
            continue;
        header = settledRegion(window, kEntryHeader, kWhole, 8000);
    }
    const QImage entry = shot(window);
    saveShot(entry, kShots, "entry.png");
    ASSERT_FALSE(header.isNull()) << "the entries popup did not open\n" << app.log();
    const QRect confirm = askToSaveShownEntry(window, kWhole);
    ASSERT_FALSE(confirm.isNull()) << "no question before saving";
    ASSERT_TRUE(clickUntil(window, confirm.center(), [&] { return app.said(QStringLiteral("addWordToLeitner ")); },
                           20000)) << app.log();
    saveShot(shot(window), kShots, "leitner_saved.png");
    step("entry saved to the Leitner box");

    // The line's last word is not in the dictionary: the canned translation,
    // marked as such.
    QRect mark;
    for (int attempt = 0; attempt < 4 && mark.isNull(); ++attempt) {
        const QRect word = findLastWord(window, hover, kEnglishStrip, lowerBar);
        if (word.isNull())
            continue;
        const int y = word.center().y();
        drag(window, QPoint(word.left() + 1, y), QPoint(word.right() - 1, y));
        // The strip stands over the line, below the picture.
        mark = settledRegion(window, kCannedMark, lowerBar, 8000, 12, 40);
    }
    saveShot(shot(window), kShots, "translation.png");
    ASSERT_FALSE(mark.isNull()) << "no canned translation shown\n" << app.log();
    EXPECT_TRUE(app.said(QStringLiteral("translation answered from the canned table: "))) << app.log();
    step("canned translation");

    // Nothing was sent: every analytics event was only logged.
    for (const char *event : {"AppLaunch", "ScreenView", "MovieView"})
        EXPECT_TRUE(app.said(QStringLiteral("sendEvent %1 not sent").arg(QLatin1String(event)))) << event;
    EXPECT_FALSE(app.said(QStringLiteral(" response : "))) << "an analytics event was posted";
    app.process.terminate();
    ASSERT_TRUE(app.process.waitForFinished(20000)) << app.log();
    // An orderly end: under the sanitizers a leak left at the end makes the code non-zero.
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << app.log();
    EXPECT_EQ(app.process.exitCode(), 0) << app.log();

    // The entry saved is in the Leitner box file, in its first box.
    const QString boxDir = boxFolderIn(app.read());
    ASSERT_FALSE(boxDir.isEmpty()) << app.log();
    const QList<LeitnerWord> saved = storedLeitnerWords(boxDir, LocalDbSettings::fromConfig(TestConfig()));
    ASSERT_EQ(saved.size(), 1) << "the Leitner box holds " << saved.size() << " words";
    EXPECT_TRUE(kDictionaryWords.contains(saved[0].entryTitle.toLower())) << saved[0].entryTitle.toStdString();
    EXPECT_EQ(saved[0].step, 1) << "a new word starts in the first box";
}

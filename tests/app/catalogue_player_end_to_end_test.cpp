// The catalogue road into the catalogue player, in the real program on a fresh
// home: the catalogue home shows the server's one item, the movie source is
// checked in the settings, the item's details page offers its subtitle and the
// source's 720p link, the player plays the film under the server's English and
// Persian lines, "next" moves to the next sentence, a dragged English word shows
// its dictionary entry, and back returns to the details page.
#include "app/app_run_env.h"
#include "app/screen_probe.h"

#include "data/server/server_test_support.h"
#include "support/fake_api_server.h"
#include "support/image_reply.h"
#include "support/media_server.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
const char *const kShots = "catalogue_player";

// The film's colour, far from every colour of the pages and the player's panels.
const QRgb kFilm = qRgb(0xC0, 0x30, 0x80);
// The poster the image host serves.
const QRgb kPoster = qRgb(0, 0, 0xFF);
// The check button of the settings.
const QRgb kCheckButton = qRgb(0x22, 0x51, 0x00);

QJsonObject catalogueItem()
{
    return QJsonObject{
        {"i", 1},
        {"t", QJsonObject{{"l", QStringLiteral("فیلم")}, {"e", "Film One"}}},
        {"p", QJsonObject{{"e", "A plot."}}},
        {"f", QJsonObject{{"y", 2001}, {"a", 0}, {"t", 95}}},
        {"r", QJsonArray{}},
        {"e", 1},
        {"m", QJsonObject{{"p", QJsonObject{{"m", "/posters/one.png"}}}, {"c", QJsonObject{{"m", "/covers/one.png"}}}}},
        {"o", QJsonObject{{"a", QJsonObject{{"s", 7}}}, {"i", QJsonObject{{"s", 8.1}}}}},
        {"c", QJsonArray{}},
        {"l", QJsonObject{{"p", 1}, {"o", QJsonArray{}}}},
        {"g", QJsonArray{}},
        // One subtitle, of the season and episode the movie source has a link for.
        {"s", QJsonArray{QJsonObject{{"i", 7}, {"a", 1}, {"e", 1}}}},
    };
}

// Two sentences that outlast what the test does at each; the second's English
// line is much the longer, so the step shows on the screen.
QJsonObject subtitle()
{
    auto sentence = [](int position, int from, int to, const char *english, const char *persian) {
        return QJsonObject{{"p", position}, {"i", from}, {"o", to}, {"t", QString::fromUtf8(english)},
                           {"l", QString::fromUtf8(persian)}, {"wt", QJsonArray{}}};
    };
    return QJsonObject{{"i", 7},
                       {"s", QJsonArray{sentence(1, 300, 120000, "go now", "برو"),
                                        sentence(2, 130000, 290000, "run far away from the old house",
                                                 "از خانه قدیمی دور شو")}}};
}

class CataloguePlayerEndToEnd : public ::testing::Test
{
protected:
    // Where the time goes, for a slow run on a loaded machine.
    void step(const char *name) { std::printf("%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), name); }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        clock.start();

        // A 300 s clip of one colour, wider than the window, so the picture
        // leaves black bars above and below it where the lines stand.
        clip = run.dir.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("color=c=0xC03080:size=640x240:rate=10:duration=300"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), clip});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_TRUE(QFile::exists(clip));
        media = std::make_unique<MediaServer>(clip);
        ASSERT_TRUE(media->start());

        // The movie source encrypts with a key pair of this run; the program
        // decrypts with its private half.
        const QString keyFile = run.dir.filePath(QStringLiteral("makhzan_key.pem"));
        QFile key(keyFile);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(server_test::testKeyPair().privatePem);
        key.close();
        api.publicKeyPem = server_test::testKeyPair().publicPem;
        api.baseAddresses = {{1, media->url(QStringLiteral("/films/"))}};

        ASSERT_TRUE(api.start());
        // No newer version, so the start-up goes straight on to the catalogue.
        api.on("GET", "/api/config/setting", [](const FakeRequest &) {
            return FakeReply::envelope(QJsonObject{{"vc", 1}, {"fu", false}, {"um", "update"}});
        });
        api.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) {
            return FakeReply::envelope(QJsonObject{{"m", QJsonArray{catalogueItem()}}, {"s", QJsonArray{}},
                                                   {"u", QJsonArray{}}, {"t", QJsonArray{}}, {"d", QJsonArray{}}});
        });
        api.on("GET", "/api/cinema/subtitle/getdetails", [](const FakeRequest &) {
            return FakeReply::envelope(subtitle());
        });
        api.on("GET", "/posters/*", [](const FakeRequest &) { return pngReply(kPoster, QSize(42, 60)); });
        api.on("GET", "/covers/*", [](const FakeRequest &) { return pngReply(qRgb(0x40, 0x40, 0x40), QSize(42, 60)); });

        run.env.insert(QStringLiteral("VESK_API_HOST"), api.baseUrl());
        run.env.insert(QStringLiteral("VESK_IMAGE_HOST"), api.baseUrl());
        run.env.insert(QStringLiteral("VESK_DEFAULT_MAKHZAN_ADDRESS"), api.makhzanAddress());
        run.env.insert(QStringLiteral("VESK_MAKHZAN_PRIVATE_KEY_FILE"), keyFile);
        // The word is found offline; translation and analytics refuse at once.
        for (const char *name : {"VESK_TRANSLATE_HOST", "VESK_ANALYTICS_HOST"})
            run.env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:1/"));
    }

    int countSaid(const QString &text) { return int(app.read().count(text)); }

    QElapsedTimer clock;
    RunEnv run;
    FakeApiServer api;
    std::unique_ptr<MediaServer> media;
    QString clip;
    App app;
};

} // namespace

TEST_F(CataloguePlayerEndToEnd, AnItemsSubtitleAndLinkOpenThePlayerWhoseLinesStepAndLookUpAndBackReturns)
{
    app.start(run);
    const qulonglong window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    step("window shown");
    const QRect whole(0, 0, 900, 680);

    // The first start imports the dictionary, then the catalogue home asks for its rows.
    ASSERT_TRUE(app.waitToSay(QStringLiteral("initLiteDb stored "), 120000)) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /cinema"), 60000)) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("CinemaViewModel init"), 60000)) << app.log();
    step("catalogue home");

    // One card, its poster from the image host.
    ASSERT_TRUE(waitUntil([&] { return api.countOf(QStringLiteral("/posters/one.png")) >= 1; }, 60000)) << app.log();
    QRect poster = settledRegion(window, kPoster, whole, 30000);
    saveShot(shot(window), kShots, "home.png");
    ASSERT_FALSE(poster.isNull()) << "no poster on the home";
    EXPECT_GT(poster.height(), 150) << "the poster is the card's";
    EXPECT_LT(poster.width(), 220) << "more than one card";
    step("home card");

    // The movie source is set in the settings: the address offered there is the
    // fake's, and its check stores the source's base addresses.
    QRect cinemaEntry;
    const int entryPitch = measureMenuPitch(app, window, &cinemaEntry);
    ASSERT_FALSE(cinemaEntry.isNull()) << "no active menu entry";
    ASSERT_GT(entryPitch, 0) << "the filled mark did not move to the player's entry\n" << app.log();
    step(("menu pitch " + std::to_string(entryPitch)).c_str());
    ASSERT_TRUE(clickUntil(window, cinemaEntry.center() + QPoint(0, 4 * entryPitch),
                           [&] { return app.said(QStringLiteral("destination : /setting")); }, 30000))
        << app.log();
    // The check button stands beside the address, under the speech test button of its colour.
    const QRect check = settledRegion(window, kCheckButton, QRect(0, 440, 820, 240), 20000);
    saveShot(shot(window), kShots, "settings.png");
    ASSERT_FALSE(check.isNull()) << "no check button";
    // Logged once the answer is stored ("makhzanBaseInfo" is another line).
    ASSERT_TRUE(clickUntil(window, check.center(), [&] { return app.said(QStringLiteral("baseInfo ")); }, 30000))
        << app.log();
    EXPECT_TRUE(app.said(QStringLiteral("check source is  success 1"))) << app.log();
    EXPECT_GE(api.countOf(QStringLiteral("/makhzan/base/info")), 1);
    step("movie source set");
    const int homes = countSaid(QStringLiteral("destination : /cinema"));
    ASSERT_TRUE(clickUntil(window, cinemaEntry.center(),
                           [&] { return countSaid(QStringLiteral("destination : /cinema")) > homes; }, 30000))
        << app.log();

    // The card opens the item's details page.
    // The poster itself, as tall as on the first look: the settings page, still
    // drawn for a moment, has its saved-source line in the poster's blue.
    const int posterHeight = poster.height();
    QRect last;
    poster = QRect();
    waitUntil([&] {
        const QRect now = regionOf(shot(window), kPoster, whole);
        if (now == last && now.height() > posterHeight - 20 && now.height() < posterHeight + 20)
            poster = now;
        last = now;
        return !poster.isNull();
    }, 30000);
    ASSERT_FALSE(poster.isNull()) << "no poster on the home again";
    const bool detailsOpened = clickUntil(
        window, poster.center(), [&] { return app.said(QStringLiteral("destination : /cinema/cinema_detailes")); },
        30000);
    if (!detailsOpened)
        saveShot(shot(window), kShots, "home_again_failed.png");
    ASSERT_TRUE(detailsOpened) << "poster at " << poster.x() << "," << poster.y() << " " << poster.width() << "x"
                               << poster.height() << "\n" << app.log();
    // Above the foot of the page, where the snack bar of the saved source may still show in a green near the button's.
    const QRect page(0, 40, 820, 520);
    // With the system's fonts the snack bar is taller and reaches into that band: the
    // button is taken once it stands alone, as tall as a button.
    QRect subtitleButton;
    waitUntil([&] {
        subtitleButton = settledRegion(window, kSubtitleButton, page, 5000);
        return !subtitleButton.isNull() && subtitleButton.height() < 60;
    }, 30000);
    const QImage details = shot(window);
    saveShot(details, kShots, "details.png");
    ASSERT_FALSE(subtitleButton.isNull()) << "no subtitle button on the details page";
    EXPECT_FALSE(regionOf(details, kPoster, whole).isNull()) << "no poster on the details page";
    step("details page");

    // The subtitle asks the movie source for its links; the 720p one, in the
    // white card of the video choice, opens the player. (The subtitle button's
    // letters have fringes of the link button's light blue.)
    const QRgb card = qRgb(0xFF, 0xFF, 0xFF);
    ASSERT_TRUE(clickUntil(window, subtitleButton.center(),
                           [&] { return !regionOf(shot(window), card, page, 8, 2000).isNull(); }, 30000))
        << app.log();
    const QRect choice = settledRegion(window, card, page, 20000, 8, 2000);
    const QRect link = settledRegion(window, kLinkButton, choice, 20000, 40, 40);
    saveShot(shot(window), kShots, "links.png");
    ASSERT_FALSE(link.isNull()) << "no link button";
    EXPECT_GE(api.countOf(QStringLiteral("/makhzan/content/1")), 1);
    ASSERT_TRUE(clickUntil(window, link.center(),
                           [&] { return app.said(QStringLiteral("showSelectVideoDialog : 720p")); }, 30000))
        << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /player"), 30000)) << app.log();
    step("player opened");

    // The film plays under the server's lines: the picture's colour between the
    // Persian line above it and the English line below.
    const QRect upperBar(0, 0, 900, 170);
    const QRect lowerBar(0, 510, 900, 170);
    const QRect picture(0, 200, 900, 130);
    const QPoint hover(200, 250);
    FilmUnderLines look;
    ASSERT_TRUE(waitForFilmUnderLines(window, kFilm, 40, picture, upperBar, lowerBar, hover, look))
        << "film " << look.film.width() << " English " << !look.english.isNull() << " Persian "
        << !look.persian.isNull() << "\n" << app.log();
    const QImage &playing = look.image;
    const QRect english = look.english, persian = look.persian;
    saveShot(playing, kShots, "player.png");
    EXPECT_GE(api.countOf(QStringLiteral("/api/cinema/subtitle/getdetails")), 1);
    EXPECT_GT(media->partialAnswers(), 0) << "the film is read in byte ranges";
    EXPECT_FALSE(regionOf(playing, kLineLetters, english, 40, 4).isNull()) << "no English letters";
    EXPECT_FALSE(regionOf(playing, kLineLetters, persian, 40, 4).isNull()) << "no Persian letters";
    const int firstWidth = english.width();
    step("film and lines");

    // "Next sentence", the third button of the panel over the picture, which
    // runs from the window's end in the Persian layout: the English line grows
    // to the second sentence's.
    const QRect panelRow(0, 306, 900, 24);
    auto nextButton = [&]() -> QPoint {
        const QImage now = hoverShot(window, hover);
        // The buttons' white glyphs, 48 apart, from the right.
        QList<int> ends;
        int lastWhite = 10000;
        for (int x = panelRow.right(); x >= panelRow.left(); --x) {
            bool white = false;
            for (int y = panelRow.top(); y <= panelRow.bottom() && !white; ++y)
                white = near(now.pixel(x, y), qRgb(0xFF, 0xFF, 0xFF), 30);
            if (white && lastWhite - x > 10)
                ends << x;
            if (white)
                lastWhite = x;
        }
        return ends.size() >= 3 ? QPoint(ends.at(2) - 8, panelRow.center().y()) : QPoint();
    };
    QRect longer;
    const bool stepped = waitUntil([&] {
        const QPoint next = nextButton();
        if (next.isNull())
            return false;
        click(window, next);
        return waitUntil([&] {
            longer = regionOf(hoverShot(window, hover), kEnglishStrip, lowerBar, 6, 40);
            return longer.width() > firstWidth + 100;
        }, 5000);
    }, 40000);
    saveShot(shot(window), kShots, stepped ? "next.png" : "next_failed.png");
    ASSERT_TRUE(stepped) << "the line stayed " << firstWidth << " wide\n" << app.log();
    step("next sentence");

    // A dragged English word shows its dictionary entry.
    QRect header;
    for (int attempt = 0; attempt < 4 && header.isNull(); ++attempt) {
        const QRect word = findFirstWord(window, hover, kEnglishStrip, lowerBar);
        if (word.isNull())
            continue;
        const int y = word.center().y();
        drag(window, QPoint(word.left() + 1, y), QPoint(word.right() - 1, y));
        if (!app.waitToSay(QStringLiteral("selectedText :: run"), 8000))
            continue;
        header = settledRegion(window, kEntryHeader, whole, 8000);
    }
    const QImage entry = shot(window);
    saveShot(entry, kShots, "entry.png");
    ASSERT_FALSE(header.isNull()) << "the entries popup did not open\n" << app.log();
    step("entry shown");

    // Back, the arrow at the panel's top corner under the window's title bar, returns to the
    // details page.
    ASSERT_TRUE(waitUntil([&] {
        hoverShot(window, QPoint(840, 90));
        click(window, QPoint(876, 56));
        return app.waitToSay(QStringLiteral("dispose PlayerScreen"), 5000);
    }, 40000)) << app.log();
    const QRect again = settledRegion(window, kSubtitleButton, page, 30000);
    saveShot(shot(window), kShots, "back.png");
    EXPECT_FALSE(again.isNull()) << "the details page is not back";
    step("back on the details page");

    app.process.terminate();
    ASSERT_TRUE(app.process.waitForFinished(20000)) << app.log();
    // An orderly end: under the sanitizers a leak left at the end makes the code non-zero.
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << app.log();
    EXPECT_EQ(app.process.exitCode(), 0) << app.log();
}

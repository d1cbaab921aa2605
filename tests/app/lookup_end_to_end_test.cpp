// The learner's main road in the real program: the dictionary imports on the
// first start, a clip with two subtitles plays, a dragged English word shows
// its entry, it is saved to the Leitner box and is still there after a restart.
#include "app/app_run_env.h"

#include "core/config/app_config.h"
#include "core/models/adapters/record_adapters.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/local_db_settings.h"
#include "store/box/kesto.h"
#include "support/fake_api_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <climits>
#include <cstdio>
#include <functional>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
// A box key of this run's own: the test must find it the way the program does.
const char *const kBoxKeyText = "LookupRunLeitnerBox";

void xdo(const QStringList &args) { runTool(QStringLiteral("xdotool"), args); }

// The display is shared with tests running beside this one: their windows
// may lie over ours, so ours is raised before it is looked at or clicked.
// The keyboard focus is left alone: this test types nothing, and taking it
// would rob a test beside this one that does.
void bringForward(qulonglong window) { xdo({QStringLiteral("windowraise"), QString::number(window)}); }

QImage shot(qulonglong window)
{
    bringForward(window);
    return QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The bounding box of the pixels near one colour (empty when there are few).
QRect regionOf(const QImage &image, QRgb colour, QRect within = {}, int tolerance = 24, int atLeast = 20)
{
    within = within.isNull() ? image.rect() : within.intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
    for (int y = within.top(); y <= within.bottom(); y += 2)
        for (int x = within.left(); x <= within.right(); x += 2)
            if (near(image.pixel(x, y), colour, tolerance)) {
                left = qMin(left, x); right = qMax(right, x);
                top = qMin(top, y); bottom = qMax(bottom, y);
                ++count;
            }
    return count < atLeast ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Waits until a colour's region is found and stays put (dialogs grow in, popups slide).
QRect settledRegion(qulonglong window, QRgb colour, QRect within, int timeoutMs, int tolerance = 24, int atLeast = 20)
{
    QRect last, found;
    waitUntil([&] {
        const QRect now = regionOf(shot(window), colour, within, tolerance, atLeast);
        if (!now.isNull() && now == last)
            found = now;
        last = now;
        return !found.isNull();
    }, timeoutMs);
    return found;
}

void click(qulonglong window, QPoint p)
{
    bringForward(window);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(p.x()),
         QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Clicks until the result shows: a click may meet the window of a test beside this one.
bool clickUntil(qulonglong window, QPoint p, const std::function<bool()> &done, int timeoutMs)
{
    return waitUntil([&] {
        click(window, p);
        return waitUntil(done, 5000);
    }, timeoutMs);
}

void drag(qulonglong window, QPoint from, QPoint to)
{
    bringForward(window);
    const QString w = QString::number(window);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(from.x()), QString::number(from.y()),
         QStringLiteral("mousedown"), QStringLiteral("1"),
         QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number((from.x() + to.x()) / 2), QString::number(to.y()),
         QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(to.x()), QString::number(to.y()),
         QStringLiteral("mouseup"), QStringLiteral("1")});
}

void save(const QImage &image, const char *name)
{
    const QString dir = QStringLiteral(VESK_BINARY_DIR "/screenshots/lookup");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name);
    image.save(path);
    std::printf("screenshot: %s\n", qPrintable(path));
}

class LookupEndToEnd : public ::testing::Test
{
protected:
    // Where the time goes, for a slow run on a loaded machine.
    void step(const char *name) { std::printf("%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), name); }
    QElapsedTimer clock;
    FakeApiServer api;

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        clock.start();
        // Nothing leaves the machine: the word is found offline, translation and
        // analytics refuse at once, and the API server is the loopback fake, so
        // the catalogue under the player loads instead of raising its
        // network-error dialog over the film.
        for (const char *name : {"VESK_TRANSLATE_HOST", "VESK_ANALYTICS_HOST"})
            run.env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:1/"));
        ASSERT_TRUE(api.start());
        api.on("GET", "/api/config/setting", [](const FakeRequest &) {
            return FakeReply::envelope(QJsonObject{{"vc", 1}, {"fu", false}, {"um", "update"}});
        });
        api.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) {
            return FakeReply::envelope(QJsonObject{{"m", QJsonArray{}}, {"s", QJsonArray{}}, {"u", QJsonArray{}},
                                                   {"t", QJsonArray{}}, {"d", QJsonArray{}}});
        });
        run.env.insert(QStringLiteral("VESK_API_HOST"), api.baseUrl());
        run.env.insert(QStringLiteral("VESK_KESTO_DB_PASSWORD_TEXT"), QString::fromLatin1(kBoxKeyText));
    }

    // Hands a file to the running program as a second launch does.
    void handOver(const QString &argument)
    {
        QProcess second;
        second.setProcessEnvironment(run.env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(kProgram, {argument});
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(run.dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    qulonglong waitForWindow(App &app)
    {
        qulonglong window = 0;
        waitUntil([&] {
            app.read();
            return (window = findWindow(app.process.processId(), kTitle)) != 0 && app.said(QStringLiteral("Window shown"));
        }, 60000);
        return window;
    }
    // The learner's quit: the close button at the end of the title bar.
    void quit(App &app, qulonglong window)
    {
        waitUntil([&] {
            click(window, QPoint(900 - 20, 15));
            return app.process.waitForFinished(2000);
        }, 20000);
        if (app.process.state() != QProcess::NotRunning) {
            ADD_FAILURE() << "the close button did not end the program";
            app.process.terminate();
            app.process.waitForFinished(10000);
            return;
        }
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << app.log();
        EXPECT_EQ(app.process.exitCode(), 0) << app.log();
    }

    RunEnv run;
};

} // namespace

TEST_F(LookupEndToEnd, AWordDraggedOverIsSavedToTheLeitnerBoxAndSurvivesARestart)
{
    // A black clip (the subtitles stand out) with an English and a Persian subtitle
    // that last beyond anything the test does.
    const QString clip = run.dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("color=c=black:size=640x360:rate=10:duration=300"),
                                            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                            QStringLiteral("yuv420p"), clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(clip));
    writeFile(QStringLiteral("clip.en.srt"), "1\n00:00:00,000 --> 00:04:59,000\nrun far away\n\n");
    writeFile(QStringLiteral("clip.fa.srt"), "1\n00:00:00,000 --> 00:04:59,000\n\xd8\xaf\xd9\x88\xdb\x8c\xd8\xaf\xd9\x86\n\n");

    {
        // Opened with the clip: the player takes it once the start-up is done.
        App app;
        app.start(run, {clip});
        const qulonglong window = waitForWindow(app);
        ASSERT_NE(window, 0u) << app.log();
        step("window shown");

        // The first start imports the dictionary and shows how far it is: the
        // theme's green fills the ring and the bar before the import ends.
        ASSERT_TRUE(app.waitToSay(QStringLiteral("NUMBER OF FILES"), 60000)) << app.log();
        QImage importing;
        QRect progress;
        waitUntil([&] {
            const bool ended = app.said(QStringLiteral("initLiteDb stored "));
            importing = shot(window);
            progress = regionOf(importing, qRgb(0x9D, 0xD6, 0x76), QRect(250, 200, 400, 300));
            return ended || !progress.isNull();
        }, 60000);
        save(importing, "lookup_import.png");
        step("import seen");
        EXPECT_FALSE(progress.isNull()) << "no progress seen during the import";
        ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /videoPlay"), 90000)) << app.log();
        ASSERT_TRUE(app.said(QStringLiteral("initLiteDb stored "))) << app.log();
        step("player opened");

        // Each subtitle handed over is asked about: English, or the translation.
        // The answer is taken when the program has parsed that file.
        const QRect whole(0, 0, 900, 680);
        int parsed = 0;
        for (const auto &[file, button] : {std::pair{"clip.en.srt", qRgb(0x73, 0x67, 0xF0)},
                                           std::pair{"clip.fa.srt", qRgb(0xDD, 0x33, 0x33)}}) {
            SCOPED_TRACE(file);
            handOver(run.dir.filePath(QString::fromLatin1(file)));
            const QRect found = settledRegion(window, button, whole, 20000);
            ASSERT_FALSE(found.isNull()) << "no subtitle question";
            ++parsed;
            ASSERT_TRUE(clickUntil(window, found.center(), [&] {
                return app.read().count(QStringLiteral("SubttileParser - parse")) >= parsed;
            }, 20000)) << "the question stayed\n" << app.log();
        }
        ASSERT_TRUE(waitUntil([&] {
            return QRegularExpression(QStringLiteral("fa subtitle parsed res\\s+true")).match(app.read()).hasMatch();
        }, 20000)) << app.log();
        step("subtitles read");

        // The English line: the dark strip at the foot of the picture. The
        // pointer over the picture shows the control bar and lifts the line
        // above it, so it is looked for with the pointer there, as it will be
        // when the drag begins.
        const QRect lowerPicture(0, 250, 820, 260);
        const QRgb strip = qRgb(14, 20, 33);
        int wiggle = 0;
        auto hoverShot = [&] {
            bringForward(window);
            xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                 QString::number(200 + (wiggle++ % 2)), QStringLiteral("200")});
            // Time for the program to take the move and lift the line before the look.
            QElapsedTimer settle;
            settle.start();
            waitUntil([&] { return settle.elapsed() >= 250; }, 1000);
            return shot(window);
        };
        // The line's place is read again before each try: on a loaded machine the
        // bar may have hidden (and the line dropped) since the last look.
        auto findWord = [&]() -> QRect {
            QRect line, last;
            if (!waitUntil([&] {
                    const QRect now = regionOf(hoverShot(), strip, lowerPicture, 6, 40);
                    line = !now.isNull() && now == last ? now : QRect();
                    last = now;
                    return !line.isNull();
                }, 30000))
                return {};
            // The first word's white letters on the strip.
            const QImage lineShot = hoverShot();
            const QRect letters = regionOf(lineShot, qRgb(0xF9, 0xFA, 0xFB), line, 40, 4);
            if (letters.isNull() || regionOf(lineShot, strip, lowerPicture, 6, 40) != line)
                return {};
            int right = letters.left();
            // Words stand 6 apart; the first one ends at the first empty columns.
            for (int x = letters.left(), gap = 0; x <= letters.right() && gap < 5; ++x) {
                bool white = false;
                for (int y = letters.top(); y <= letters.bottom() && !white; ++y)
                    white = near(lineShot.pixel(x, y), qRgb(0xF9, 0xFA, 0xFB), 40);
                gap = white ? 0 : gap + 1;
                if (white)
                    right = x;
            }
            return QRect(QPoint(letters.left(), letters.top()), QPoint(right, letters.bottom()));
        };

        // Drag along the word's middle, release.
        QRect header;
        for (int attempt = 0; attempt < 4 && header.isNull(); ++attempt) {
            const QRect word = findWord();
            if (word.isNull())
                continue;
            step(attempt == 0 ? "line found" : "the word again");
            const int y = word.center().y();
            drag(window, QPoint(word.left() + 1, y), QPoint(word.right() - 1, y));
            if (!app.waitToSay(QStringLiteral("selectedText :: run"), 8000))
                continue;
            header = settledRegion(window, qRgb(0x4C, 0xAF, 0x50), whole, 8000);
        }
        const QImage entry = shot(window);
        save(entry, "lookup_entry.png");
        step("entries shown");
        ASSERT_FALSE(header.isNull()) << "the entries popup did not open\n" << app.log();

        // Add to Leitner (the second button of the pink bar), then confirm. The
        // bar is looked for again before each click, where the popup is now.
        const QRgb pink = qRgb(0xF4, 0x8F, 0xB1);
        ASSERT_FALSE(regionOf(entry, pink, header.adjusted(0, 0, 0, 120)).isNull()) << "no pink bar under the header";
        // The confirming button's label is the only full-strength colour of the
        // question: a thin Persian word, so a few of its pixels are enough.
        const QRgb confirmColour = qRgb(0x73, 0x67, 0xF0);
        const auto confirmIn = [&](const QImage &image) { return regionOf(image, confirmColour, whole, 40, 4); };
        ASSERT_TRUE(waitUntil([&] {
            const QImage now = shot(window);
            const QRect popup = regionOf(now, qRgb(0x4C, 0xAF, 0x50), whole);
            const QRect bar = popup.isNull() ? QRect() : regionOf(now, pink, popup.adjusted(0, 0, 0, 120));
            if (bar.isNull())
                return false;
            click(window, QPoint(bar.left() + 58, bar.center().y()));
            return waitUntil([&] { return !confirmIn(shot(window)).isNull(); }, 5000);
        }, 20000)) << "no question before saving";
        const QRect confirm = settledRegion(window, confirmColour, whole, 20000, 40, 4);
        ASSERT_FALSE(confirm.isNull());
        step("asked to save");
        EXPECT_FALSE(app.said(QStringLiteral("addWordToLeitner "))) << "saved before the answer";
        ASSERT_TRUE(clickUntil(window, confirm.center(), [&] { return app.said(QStringLiteral("addWordToLeitner ")); },
                               20000)) << app.log();
        // Told to quit at once: the program still closes its boxes first.
        app.process.terminate();
        ASSERT_TRUE(app.process.waitForFinished(20000)) << app.log();
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << app.log();
        EXPECT_TRUE(app.said(QStringLiteral("Store closed"))) << app.log();
        step("saved and quit");
    }

    // A second start goes straight on: nothing is imported again.
    QString boxDir;
    {
        App again;
        again.start(run);
        const qulonglong window = waitForWindow(again);
        ASSERT_NE(window, 0u) << again.log();
        ASSERT_TRUE(again.waitToSay(QStringLiteral("destination : /cinema"), 60000)) << again.log();
        EXPECT_FALSE(again.said(QStringLiteral("NUMBER OF FILES"))) << "the dictionary was imported again";
        const QRegularExpressionMatch where
            = QRegularExpression(QStringLiteral("getApplicationSupportDirectory : (\\S+)")).match(again.read());
        ASSERT_TRUE(where.hasMatch()) << again.log();
        boxDir = where.captured(1);
        quit(again, window);
        step("second start quit");
    }

    // The box itself, opened with the key the program builds from its settings.
    ASSERT_TRUE(QFile::exists(QDir(boxDir).filePath(QStringLiteral("leitnerword.kesto")))) << boxDir.toStdString();
    EXPECT_TRUE(QDir(boxDir).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty()) << "a lock file is left";
    qputenv("VESK_KESTO_DB_PASSWORD_TEXT", kBoxKeyText);
    const LocalDbSettings settings = LocalDbSettings::fromConfig(ProdConfig());
    qunsetenv("VESK_KESTO_DB_PASSWORD_TEXT");
    ASSERT_NE(getKestoDbKey(settings), getKestoDbKey(LocalDbSettings::defaults())) << "the run's own key is in use";
    KestoImpl kesto;
    auto collection = LocalDatabase::getDatabase(boxDir, kesto);
    ASSERT_TRUE(waitFor(collection, 30000));
    auto box = LocalDatabase::getLiteDatabaseLeitnerWord(settings, kesto);
    ASSERT_TRUE(waitFor(box, 30000));
    QStringList titles;
    QList<int> boxes;
    for (const auto &key : box.result()->keys()) {
        const auto word = box.result()->get(key);
        ASSERT_TRUE(word);
        titles << word->entryTitle;
        boxes << word->step;
    }
    EXPECT_EQ(titles, QStringList{QStringLiteral("run")});
    EXPECT_EQ(boxes, QList<int>{1}) << "a new word starts in the first box";
    waitFor(kesto.close(), 10000);
}

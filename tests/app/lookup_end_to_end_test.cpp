// The learner's main road in the real program: the dictionary imports on the
// first start, a clip with two subtitles plays, a dragged English word shows
// its entry, it is saved to the Leitner box and is still there after a restart;
// a day later (the wall clock moved on by libfaketime) it is due, is answered
// as known and moves on to the second box.
#include "app/app_run_env.h"
#include "app/offline_run.h"
#include "app/screen_probe.h"
#include "app/stored_words.h"

#include "core/config/app_config.h"
#include "core/models/adapters/record_adapters.h"
#include "core/models/leitner_word.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/local_db_settings.h"
#include "store/box/kesto.h"
#include "support/fake_api_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
// A box key of this run's own: the test must find it the way the program does.
const char *const kBoxKeyText = "LookupRunLeitnerBox";
#ifdef VESK_FAKETIME_LIBRARY
const QString kFaketimeLibrary = QStringLiteral(VESK_FAKETIME_LIBRARY);
#else
const QString kFaketimeLibrary;
#endif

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
        // Nothing leaves the machine: the word is found offline.
        ASSERT_TRUE(serveEmptyCatalogue(api, run));
        run.env.insert(QStringLiteral("VESK_KESTO_DB_PASSWORD_TEXT"), QString::fromLatin1(kBoxKeyText));
    }

    // Hands a file to the running program as a second launch does.
    void handOver(const QString &argument)
    {
        const auto [code, said] = handOverTo(run, argument);
        EXPECT_EQ(code, 0) << said.toStdString();
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(run.dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A start on a home that has the dictionary: the window, then the catalogue.
    qulonglong startOnCatalogue(App &app)
    {
        app.start(run);
        const qulonglong window = waitForShownWindow(app, kTitle);
        if (window == 0 || !app.waitToSay(QStringLiteral("destination : /cinema"), 60000)) {
            ADD_FAILURE() << "the start did not reach the catalogue\n" << app.log();
            return 0;
        }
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

    // Opens the Leitner screen from the menu rail (at the left, or at the right
    // in Persian) and returns the box counts its view model read, as logged.
    std::string openLeitner(App &app, qulonglong window)
    {
        const QString said = QStringLiteral("leitner boxes : ");
        const QRegularExpression counted(QStringLiteral("leitner boxes : (words [0-9,]+ due [0-9,]+)"));
        const int before = app.read().count(said);
        std::string counts;
        waitUntil([&] {
            const QImage now = shot(window);
            // The active entry's pill is the theme's green, in one of the two side strips.
            QRect pill = regionOf(now, kPrimary, QRect(0, 40, 90, 640));
            if (pill.isNull())
                pill = regionOf(now, kPrimary, QRect(now.width() - 90, 40, 90, 640));
            if (pill.isNull())
                return false;
            // The catalogue is the first entry; the words are the fourth.
            click(window, QPoint(pill.center().x(), pill.center().y() - activeEntry(app) * kEntryPitch + 3 * kEntryPitch));
            return waitUntil([&] {
                const QString log = app.read();
                if (log.count(said) <= before)
                    return false;
                QRegularExpressionMatch last;
                for (auto it = counted.globalMatch(log); it.hasNext();)
                    last = it.next();
                counts = last.captured(1).toStdString();
                return true;
            }, 5000);
        }, 30000);
        // The counts are read before the page is drawn: what the page shows is
        // looked at once its box cards stand (each has its green word-count eye).
        if (!counts.empty() && settledRegion(window, kBoxEye, QRect(0, 60, 820, 300), 20000, 20, 10).isNull())
            counts = "no box cards drawn";
        return counts;
    }
    // Which menu entry is lit: the last path the program went to.
    int activeEntry(App &app)
    {
        const QString log = app.read();
        const int at = log.lastIndexOf(QStringLiteral("currentPath : "));
        if (at < 0)
            return 0;
        return log.mid(at + 14, 8).startsWith(QLatin1String("/leitner")) ? 3 : 0;
    }
    // The review button of a box card, in the card row below the page title.
    QRect reviewButton(const QImage &image) { return regionOf(image, kReviewPink, QRect(0, 60, 900, 300), 20, 40); }

    static constexpr QRgb kPrimary = qRgb(0x9D, 0xD6, 0x76);
    // The review button's pink (#880E4F) as the style draws a button of it.
    static constexpr QRgb kReviewPink = qRgb(0xA2, 0x35, 0x6F);
    static constexpr int kEntryPitch = 67;
    static constexpr QRgb kBoxEye = qRgb(0x4C, 0xAF, 0x50);
    RunEnv run;
};

} // namespace

TEST_F(LookupEndToEnd, AWordDraggedOverIsSavedToTheLeitnerBoxAndReviewedADayLater)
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
        const qulonglong window = waitForShownWindow(app, kTitle);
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
        saveShot(importing, "lookup", "lookup_import.png");
        step("import seen");
        EXPECT_FALSE(progress.isNull()) << "no progress seen during the import";
        ASSERT_TRUE(app.waitToSay(QStringLiteral("destination : /videoPlay"), 90000)) << app.log();
        ASSERT_TRUE(app.said(QStringLiteral("initLiteDb stored "))) << app.log();
        step("player opened");

        // Each subtitle handed over is asked about: English, or the translation.
        // The answer is taken when the program has parsed that file.
        const QRect whole(0, 0, 900, 680);
        int parsed = 0;
        for (const auto &[file, button] : {std::pair{"clip.en.srt", kConfirmLabel},
                                           std::pair{"clip.fa.srt", kDenyLabel}}) {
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
        // The line's place is read again before each try: on a loaded machine the
        // bar may have hidden (and the line dropped) since the last look.
        auto findWord = [&] { return findFirstWord(window, QPoint(200, 200), strip, lowerPicture); };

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
            header = settledRegion(window, kEntryHeader, whole, 8000);
        }
        const QImage entry = shot(window);
        saveShot(entry, "lookup", "lookup_entry.png");
        step("entries shown");
        ASSERT_FALSE(header.isNull()) << "the entries popup did not open\n" << app.log();

        // Add to Leitner (the second button of the pink bar), then confirm.
        const QRgb pink = qRgb(0xF4, 0x8F, 0xB1);
        ASSERT_FALSE(regionOf(entry, pink, header.adjusted(0, 0, 0, 120)).isNull()) << "no pink bar under the header";
        const QRect confirm = askToSaveShownEntry(window, whole);
        ASSERT_FALSE(confirm.isNull()) << "no question before saving";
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
        const qulonglong window = startOnCatalogue(again);
        ASSERT_NE(window, 0u);
        EXPECT_FALSE(again.said(QStringLiteral("NUMBER OF FILES"))) << "the dictionary was imported again";
        boxDir = boxFolderIn(again.read());
        ASSERT_FALSE(boxDir.isEmpty()) << again.log();
        // The word waits in the first box, not yet due: no box offers a review.
        EXPECT_EQ(openLeitner(again, window), "words 1,0,0,0,0,0 due 0,0,0,0,0,0") << again.log();
        const QImage boxes = shot(window);
        saveShot(boxes, "lookup", "leitner_today.png");
        EXPECT_TRUE(reviewButton(boxes).isNull()) << "a review offered before the word is due";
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
    // Every word of the box, read while the program is not running (it locks its boxes).
    const auto storedWords = [&] { return storedLeitnerWords(boxDir, settings); };
    const QList<LeitnerWord> saved = storedWords();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].entryTitle, QStringLiteral("run"));
    EXPECT_EQ(saved[0].step, 1) << "a new word starts in the first box";

    // A day later: the wall clock of the program, and only of the program, is a
    // day ahead (its timers run on the real monotonic clock).
    ASSERT_FALSE(kFaketimeLibrary.isEmpty()) << "libfaketime (Debian's faketime) is not installed";
    run.env.insert(QStringLiteral("LD_PRELOAD"), kFaketimeLibrary);
    run.env.insert(QStringLiteral("FAKETIME"), QStringLiteral("+1d"));
    run.env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    run.env.insert(QStringLiteral("NO_FAKE_STAT"), QStringLiteral("1"));
    // The review shows the word's server entry.
    api.on("GET", "/api/dictionary/entry", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{
            {"i", 12}, {"t", "run"}, {"st", QJsonArray{QJsonObject{{"i", 120}, {"t", "run"}, {"ei", 12}}}},
            {"d", QJsonArray{QJsonObject{{"i", 1200}, {"p", 1}, {"t", "to move fast on foot"}}}}});
    });
    const QDateTime answeredFrom = QDateTime::currentDateTime().addDays(1);
    {
        App later;
        const qulonglong window = startOnCatalogue(later);
        ASSERT_NE(window, 0u);
        ASSERT_EQ(openLeitner(later, window), "words 1,0,0,0,0,0 due 1,0,0,0,0,0") << later.log();
        step("a day later");

        // The first box offers its review; the card comes with the definitions blurred.
        QRect review = settledRegion(window, kReviewPink, QRect(0, 60, 900, 300), 20000, 20, 40);
        saveShot(shot(window), "lookup", "leitner_due.png");
        ASSERT_FALSE(review.isNull()) << "no review offered for the due word";
        // The "view the definition" button's blue (#3F51B5) as the style draws it.
        const QRgb viewBlue = qRgb(0x73, 0x85, 0xE0);
        const QRect whole(0, 0, 900, 680);
        const bool cardShown = clickUntil(window, review.center(), [&] {
            return !regionOf(shot(window), viewBlue, whole, 20, 40).isNull();
        }, 30000);
        saveShot(shot(window), "lookup", "leitner_review_blurred.png");
        ASSERT_TRUE(cardShown) << "the review card did not come\n" << later.log();
        const QRect view = settledRegion(window, viewBlue, whole, 20000, 20, 40);
        ASSERT_FALSE(view.isNull());
        ASSERT_TRUE(clickUntil(window, view.center(), [&] {
            return regionOf(shot(window), viewBlue, whole, 20, 40).isNull();
        }, 20000)) << "the definitions stayed covered";
        step("definitions shown");

        // "I know": the green tick of its answer button, under the definitions,
        // which the page is scrolled down to (the wheel over the card).
        const QRgb tick = qRgb(0x81, 0xC7, 0x84);
        const QRect lower(0, 400, 810, 280);
        QRect known;
        waitUntil([&] {
            bringForward(window);
            xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QStringLiteral("400"),
                 QStringLiteral("450"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("5"),
                 QStringLiteral("5")});
            known = regionOf(shot(window), tick, lower, 20, 8);
            return !known.isNull() && known == regionOf(shot(window), tick, lower, 20, 8);
        }, 20000);
        saveShot(shot(window), "lookup", "leitner_review_shown.png");
        ASSERT_FALSE(known.isNull()) << "no answer buttons";
        ASSERT_TRUE(clickUntil(window, known.center(), [&] { return later.said(QStringLiteral("leitner answer stored : step 2")); },
                               20000)) << later.log();
        // The box is empty now: its notice shows under the strip, in view.
        const QRect notice = settledRegion(window, kBoxEye, QRect(0, 150, 810, 330), 20000, 20, 40);
        saveShot(shot(window), "lookup", "leitner_answered.png");
        EXPECT_FALSE(notice.isNull()) << "the empty box's notice is not in view";
        step("answered");
        quit(later, window);
    }
    const QDateTime answeredUntil = QDateTime::currentDateTime().addDays(1);

    // And once more: the word is in the second box, due again only in two days.
    {
        App after;
        const qulonglong window = startOnCatalogue(after);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(openLeitner(after, window), "words 0,1,0,0,0,0 due 0,0,0,0,0,0") << after.log();
        EXPECT_TRUE(reviewButton(shot(window)).isNull()) << "a review offered for a word just answered";
        quit(after, window);
        step("last start quit");
    }
    const QList<LeitnerWord> reviewed = storedWords();
    ASSERT_EQ(reviewed.size(), 1);
    EXPECT_EQ(reviewed[0].entryTitle, QStringLiteral("run"));
    EXPECT_EQ(reviewed[0].step, 2);
    EXPECT_EQ(reviewed[0].wrongCount, saved[0].wrongCount);
    // Stored with the program's own (a day ahead) time of the answer.
    EXPECT_GE(reviewed[0].dateEnterStep, answeredFrom.addSecs(-5)) << reviewed[0].dateEnterStep.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LE(reviewed[0].dateEnterStep, answeredUntil.addSecs(5)) << reviewed[0].dateEnterStep.toString(Qt::ISODateWithMs).toStdString();
}

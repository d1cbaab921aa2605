// The learner's main road in the real program: the dictionary imports on the
// first start, a clip with two subtitles plays, a dragged English word shows
// its entry, it is saved to the Leitner box and is still there after a restart.
#include "support/future_wait.h"

#include "core/models/adapters/record_adapters.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/local_db_settings.h"
#include "store/box/kesto.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

namespace {
const QString kProgram = QStringLiteral(VESK_BINARY_DIR "/bin/vesk");

QString run(const QString &program, const QStringList &args, int timeoutMs = 10000)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

qulonglong findWindow(qint64 pid)
{
    const QString out = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                                        QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                                        QStringLiteral("^V E S K Player$")});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).trimmed().toULongLong();
}

QImage shot(qulonglong window) { return QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage(); }

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The bounding box of the pixels near one colour (empty when there are few).
QRect regionOf(const QImage &image, QRgb colour, QRect within = {})
{
    if (within.isNull())
        within = image.rect();
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
    for (int y = within.top(); y <= within.bottom(); y += 2)
        for (int x = within.left(); x <= within.right(); x += 2)
            if (near(image.pixel(x, y), colour)) {
                left = qMin(left, x); right = qMax(right, x);
                top = qMin(top, y); bottom = qMax(bottom, y);
                ++count;
            }
    return count < 20 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void xdo(const QStringList &args) { run(QStringLiteral("xdotool"), args); }

void click(qulonglong window, QPoint p)
{
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(p.x()), QString::number(p.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}

void drag(qulonglong window, QPoint from, QPoint to)
{
    const QString w = QString::number(window);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(from.x()), QString::number(from.y()),
         QStringLiteral("mousedown"), QStringLiteral("1"),
         QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number((from.x() + to.x()) / 2), QString::number(to.y()),
         QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(to.x()), QString::number(to.y()),
         QStringLiteral("mouseup"), QStringLiteral("1")});
}

struct AppRun
{
    QProcess process;
    QString output;
    void read() { output += QString::fromUtf8(process.readAll()); }
    ~AppRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

class LookupEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        for (const char *sub : {"home", "runtime", "config", "data", "cache"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        // Nothing leaves the machine: the word is found offline.
        env.insert(QStringLiteral("VESK_TRANSLATE_HOST"), QStringLiteral("http://127.0.0.1:9"));
    }

    void start(AppRun &app, const QStringList &args = {})
    {
        app.process.setProcessEnvironment(env);
        app.process.setProcessChannelMode(QProcess::MergedChannels);
        app.process.start(kProgram, args);
        ASSERT_TRUE(app.process.waitForStarted(10000));
    }
    void handOver(const QString &argument)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(kProgram, {argument});
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 0);
    }
    void quit(AppRun &app, qulonglong window)
    {
        xdo({QStringLiteral("windowclose"), QString::number(window)});
        if (!app.process.waitForFinished(15000))
            app.process.terminate();
        app.process.waitForFinished(10000);
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void save(const QImage &image, const char *name)
    {
        const QString path = QStringLiteral(VESK_BINARY_DIR "/Testing/") + QString::fromLatin1(name);
        image.save(path);
        std::printf("screenshot: %s\n", qPrintable(path));
    }

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

} // namespace

// Needs the start-up screen's dictionary import, the container's dictionary and
// Leitner repositories and the player's English line wired to the look-up; it
// is enabled once those are on the same branch.
TEST_F(LookupEndToEnd, DISABLED_AWordDraggedOverIsSavedToTheLeitnerBoxAndSurvivesARestart)
{
    // A black clip (the subtitles stand out) with an English and a Persian subtitle.
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                            QStringLiteral("-i"), QStringLiteral("color=c=black:size=640x360:rate=25:duration=30"),
                                            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(clip));
    writeFile(QStringLiteral("clip.en.srt"), "1\n00:00:00,000 --> 00:00:29,000\nrun\n\n");
    writeFile(QStringLiteral("clip.fa.srt"), "1\n00:00:00,000 --> 00:00:29,000\n\xd8\xaf\xd9\x88\xdb\x8c\xd8\xaf\xd9\x86\n\n");

    qulonglong window = 0;
    {
        AppRun app;
        start(app);
        ASSERT_TRUE(waitUntil([&] { app.read(); return (window = findWindow(app.process.processId())) != 0; }, 45000))
            << app.output.toStdString();
        // The first start imports the dictionary and shows how far it is.
        ASSERT_TRUE(waitUntil([&] { app.read(); return app.output.contains(QStringLiteral("import")); }, 30000))
            << app.output.toStdString();
        save(shot(window), "lookup_import.png");
        ASSERT_TRUE(waitUntil([&] { app.read(); return app.output.contains(QStringLiteral("/cinema")); }, 60000))
            << app.output.toStdString();

        handOver(clip);
        handOver(dir.filePath(QStringLiteral("clip.en.srt")));
        handOver(dir.filePath(QStringLiteral("clip.fa.srt")));

        // The English line: the lowest white text of the picture.
        QRect line;
        ASSERT_TRUE(waitUntil([&] {
            const QImage image = shot(window);
            line = regionOf(image, qRgb(0xF9, 0xFA, 0xFB), QRect(0, image.height() / 2, image.width(), image.height() / 2));
            return !line.isNull();
        }, 30000)) << "no English line";

        // Drag over the word; its entry opens above the line on green.
        QRect header;
        for (int attempt = 0; attempt < 3 && header.isNull(); ++attempt) {
            drag(window, QPoint(line.left() - 2, line.center().y()), QPoint(line.right() + 2, line.center().y()));
            waitUntil([&] { return !(header = regionOf(shot(window), qRgb(0x4C, 0xAF, 0x50))).isNull(); }, 8000);
        }
        const QImage entry = shot(window);
        save(entry, "lookup_entry.png");
        ASSERT_FALSE(header.isNull()) << "the entries popup did not open";

        // Add to Leitner (the second button of the pink bar), then confirm.
        const QRect bar = regionOf(entry, qRgb(0xF4, 0x8F, 0xB1));
        ASSERT_FALSE(bar.isNull());
        click(window, QPoint(bar.left() + 58, bar.center().y()));
        QRect confirm;
        ASSERT_TRUE(waitUntil([&] { return !(confirm = regionOf(shot(window), qRgb(0x73, 0x67, 0xF0))).isNull(); }, 10000));
        click(window, confirm.center());
        QThread::msleep(1500);
        quit(app, window);
    }

    // A second start, then the box itself.
    {
        AppRun again;
        start(again);
        ASSERT_TRUE(waitUntil([&] { again.read(); return (window = findWindow(again.process.processId())) != 0; }, 45000));
        ASSERT_TRUE(waitUntil([&] { again.read(); return again.output.contains(QStringLiteral("/cinema")); }, 30000));
        quit(again, window);
    }
    // The program's own data folder: wherever its Leitner box file lies.
    QString boxDir;
    QDirIterator files(dir.filePath(QStringLiteral("data")), {QStringLiteral("leitnerword.kesto")}, QDir::Files,
                       QDirIterator::Subdirectories);
    if (files.hasNext())
        boxDir = QFileInfo(files.next()).absolutePath();
    ASSERT_FALSE(boxDir.isEmpty()) << "no Leitner box file";
    KestoImpl kesto;
    auto collection = LocalDatabase::getDatabase(boxDir, kesto);
    ASSERT_TRUE(waitFor(collection, 30000));
    auto box = LocalDatabase::getLiteDatabaseLeitnerWord(LocalDbSettings::defaults(), kesto);
    ASSERT_TRUE(waitFor(box, 30000));
    QStringList titles;
    for (const auto &key : box.result()->keys())
        titles << box.result()->get(key)->entryTitle;
    EXPECT_EQ(titles, QStringList{QStringLiteral("run")});
    waitFor(kesto.close(), 10000);
}

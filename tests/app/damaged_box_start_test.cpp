// The real program started on a box file whose first frame cannot be read.
#include "app/app_run_env.h"
#include "app/screen_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// The error dialog's card and its mark, as the theme draws them.
const QString kTitle = QStringLiteral("^V E S K Player$");
constexpr QRgb kDialogCard = qRgb(0xFF, 0xFF, 0xFF);
constexpr QRgb kErrorMark = qRgb(242, 116, 116);

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// A damaged box is moved aside untouched, a fresh one takes its place, the window opens and the
// learner is told which file was kept: "leitnerWord", opened before the window shows, and the
// dictionary's "entries", which the window does not wait for.
class DamagedBoxStart : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DamagedBoxStart, TheUnreadableBoxIsMovedAsideAndTheProgramStarts)
{
    const QString name = QString::fromLatin1(GetParam());
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    RunEnv env;
    const QString boxDir = env.dir.filePath(QStringLiteral("data/vesk-player"));
    ASSERT_TRUE(QDir().mkpath(boxDir));
    const QString boxFile = QDir(boxDir).filePath(name + QStringLiteral(".kesto"));
    // A whole first frame (its length fits the file) whose checksum does not match, then more.
    QByteArray damaged = QByteArray::fromHex("30000000") + QByteArray(44, '\x5a');
    damaged += QByteArray::fromHex("1c000000") + QByteArray(24, '\x11');
    {
        QFile f(boxFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }

    // On canned answers, so that no network error stands over what the learner is told.
    App app;
    app.start(env, {QStringLiteral("--env"), QStringLiteral("test")});
    const qulonglong window = waitForShownWindow(app, kTitle);
    ASSERT_NE(window, 0u) << app.log();
    ASSERT_TRUE(app.waitToSay(QStringLiteral("Told the learner of the box files moved aside: "), 30000)) << app.log();
    // The learner sees it: the error dialog's light card with its red mark stands in the middle of
    // the dark window, and Escape takes it away.
    const QRect middle(150, 100, 600, 480);
    const QRect card = settledRegion(window, kDialogCard, middle, 20000, 6, 5000);
    ASSERT_FALSE(card.isNull()) << "no dialog on screen";
    EXPECT_GE(card.width(), 300);
    EXPECT_GE(card.height(), 200);
    QImage seen;
    const bool marked = waitUntil([&] { return !regionOf(seen = shot(window), kErrorMark, card, 20, 30).isNull(); }, 10000);
    saveShot(seen, "damaged_box", qPrintable(name + QStringLiteral(".png")));
    EXPECT_TRUE(marked) << "the dialog has no error mark";
    key(window, {QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return regionOf(shot(window), kDialogCard, middle, 6, 5000).isNull(); }, 10000))
        << "Escape left the dialog on screen";
    EXPECT_TRUE(app.said(QStringLiteral("getApplicationSupportDirectory : ") + boxDir)) << app.log();

    const QRegularExpressionMatch moved =
        QRegularExpression(QStringLiteral("moved aside to (\\S+)")).match(app.read());
    ASSERT_TRUE(moved.hasMatch()) << app.log();
    const QString aside = moved.captured(1);
    EXPECT_EQ(QFileInfo(aside).absolutePath(), QFileInfo(boxFile).absolutePath()) << "kept beside the box";
    EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(name + QStringLiteral(".kesto.damaged-"))) << aside.toStdString();
    EXPECT_TRUE(QFileInfo(aside).fileName().contains(QRegularExpression(QStringLiteral("\\d{8}-\\d{6}")))) << "the time is in its name";
    EXPECT_EQ(fileBytes(aside), damaged) << "kept byte for byte";
    EXPECT_TRUE(app.said(QStringLiteral("Told the learner of the box files moved aside: ") + aside)) << app.log();
    // A fresh box is in its place, and only the damaged one was moved.
    EXPECT_TRUE(QFile::exists(boxFile));
    EXPECT_NE(fileBytes(boxFile), damaged);
    const QStringList asideFiles = QDir(boxDir).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    EXPECT_EQ(asideFiles.size(), 1) << asideFiles.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(app.process.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DamagedBoxStart, ::testing::Values("leitnerword", "entries"));

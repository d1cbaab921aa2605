#include "core/navigation/app_link_source.h"
#include "page/video_play/video_play_screen_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

// The whole local-file player under Xvfb with real libmpv, on a clip made by ffmpeg.
namespace {

bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool makeClip(const QString &path, const QString &pattern)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", pattern + "=size=640x360:rate=25:duration=10",
                            "-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Share of bright pixels in a part of the frame: subtitle text is near white.
double brightShare(const QImage &image, const QRectF &area)
{
    const QRect r = area.toAlignedRect().intersected(image.rect());
    if (r.isEmpty())
        return 0;
    int bright = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200)
                ++bright;
    return double(bright) / (r.width() * r.height());
}

class VideoPlayScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        clip = dir.filePath("clip.mp4");
        ASSERT_TRUE(makeClip(clip, "testsrc")) << "ffmpeg failed";
        write(dir.filePath("en.srt"), "1\n00:00:00,500 --> 00:00:03,000\nHello world\n\n"
                                      "2\n00:00:03,000 --> 00:00:06,000\nSecond sentence\n\n"
                                      "3\n00:00:07,000 --> 00:00:09,500\nThird one\n");
        write(dir.filePath("fa.srt"), "1\n00:00:00,500 --> 00:00:03,000\nسلام دنیا\n\n"
                                      "2\n00:00:03,000 --> 00:00:06,000\nجمله دوم\n");
        write(dir.filePath("Screen.qml"), "import Vesk\nVideoPlayScreen {}\n");
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(960, 540);
        view.setSource(QUrl::fromLocalFile(dir.filePath("Screen.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        root = view.rootObject();
        ASSERT_TRUE(root);
        screen = root->property("screen").value<VideoPlayScreenState *>();
        ASSERT_TRUE(screen);
    }

    QString currentText() const { return screen->viewModel()->value().currentSentence.text; }
    QString nativeText() const { return screen->viewModel()->value().currentSentenceNative.text; }
    qint64 position() const { return screen->player() ? screen->player()->position() : -1; }

    QTemporaryDir dir;
    QString clip;
    QQuickView view;
    QQuickItem *root = nullptr;
    VideoPlayScreenState *screen = nullptr;
};

TEST_F(VideoPlayScreenTest, studiesAClipSentenceBySentence)
{
    screen->openEnglishSubtitle(dir.filePath("en.srt"));
    screen->openNativeSubtitle(dir.filePath("fa.srt"));
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel()->value().videoInitialized(); }));
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Hello world"; })) << position();
    screen->playerPause();
    EXPECT_EQ(nativeText(), QString::fromUtf8("سلام دنیا"));

    // Both lines are drawn over the picture.
    auto *english = root->findChild<QQuickItem *>("englishLine");
    auto *native = root->findChild<QQuickItem *>("nativeLine");
    auto *video = root->findChild<QQuickItem *>("videoItem");
    ASSERT_TRUE(english && native && video);
    ASSERT_TRUE(waitUntil([&] { return video->property("framesRendered").toInt() > 0; }));
    waitUntil([] { return false; }, 300);
    const QImage shot = view.grabWindow();
    shot.save(QDir(QStringLiteral(VESK_BINARY_DIR)).filePath("video_play_screen.png"));
    const QRectF englishRect = english->mapRectToScene(QRectF(0, 0, english->width(), english->height()));
    const QRectF nativeRect = native->mapRectToScene(QRectF(0, 0, native->width(), native->height()));
    EXPECT_TRUE(english->isVisible());
    EXPECT_TRUE(native->isVisible());
    EXPECT_GT(englishRect.width(), 100);
    EXPECT_GT(brightShare(shot, englishRect), 0.02);
    EXPECT_GT(brightShare(shot, nativeRect), 0.02);
    EXPECT_TRUE(video->mapRectToScene(QRectF(0, 0, video->width(), video->height())).contains(englishRect.center()));

    // Next goes to the second sentence, previous back to the first.
    screen->playerNextSentence();
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Second sentence"; })) << position();
    EXPECT_GE(position(), 3000);
    EXPECT_LT(position(), 3600);
    screen->playerPrevSentence();
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Hello world"; })) << position();
    EXPECT_GE(position(), 500);
    EXPECT_LT(position(), 1100);

    // Repeat seeks to the sentence's start and plays.
    screen->playerSeekTo(2200);
    ASSERT_TRUE(waitUntil([&] { return position() >= 2100; }));
    screen->playerReplaySentence();
    ASSERT_TRUE(waitUntil([&] { return screen->isPlaying() && position() < 1500; })) << position();
    screen->playerPause();

    // Between two cues next goes to the one after the position.
    screen->playerSeekTo(6400);
    ASSERT_TRUE(waitUntil([&] { return currentText().isEmpty() && position() >= 6300; }));
    screen->playerNextSentence();
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Third one"; })) << position();

    // A subtitle that fails keeps the one shown.
    write(dir.filePath("broken.srt"), "1\n00:00:01,000 --> 00:00:0,2,3\nx\n");
    screen->openEnglishSubtitle(dir.filePath("missing.srt"));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(currentText(), "Third one");
    EXPECT_EQ(screen->viewModel()->value().englishPathValue(), dir.filePath("en.srt"));
}

TEST_F(VideoPlayScreenTest, aFileFromAnotherLaunchOpensInTheRunningPlayer)
{
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel()->value().videoInitialized(); }));
    MpvPlayer *first = screen->player();

    const QString other = dir.filePath("other.mp4");
    ASSERT_TRUE(makeClip(other, "smptebars"));
    // What a second launch forwards through the single-instance socket.
    AppLinkSource::instance().deliver(other);
    EXPECT_NE(screen->player(), first);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded(); }));
    EXPECT_TRUE(screen->viewModel()->value().videoPathValue().endsWith("other.mp4"));

    // A subtitle handed over asks for its role; anything else is refused.
    int questions = 0, errors = 0;
    QObject::connect(screen, &VideoPlayScreenState::subtitleRoleQuestion, [&] { ++questions; });
    QObject::connect(screen, &VideoPlayScreenState::errorMessage, [&] { ++errors; });
    write(dir.filePath("s.srt"), "1\n00:00:00,500 --> 00:00:03,000\nHi\n");
    screen->onAppLink(dir.filePath("s.srt"));
    screen->onAppLink(dir.filePath("notes.xyzzy"));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(errors, 1);
}

} // namespace

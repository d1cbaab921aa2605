#include <QDeadlineTimer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "presentation/video/video_test_support.h"
#include "widget/player/mpv_library.h"
#include "widget/player/mpv_player.h"
#include "widget/player/mpv_video_item.h"
#include "widget/player/video_player_widget_state.h"

Q_IMPORT_QML_PLUGIN(VeskPlugin)

using videotest::testClip;
using videotest::waitFor;
using videotest::SignalCounter;

namespace {

// A bare video item filling a 640x360 window on black.
struct ItemWindow
{
    QQuickView view;
    QQmlComponent component{view.engine()};
    MpvVideoItem *video = nullptr;

    ItemWindow()
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(640, 360);
        view.setColor(Qt::black);
        component.setData("import QtQuick\nimport Vesk\nMpvVideoItem {}", QUrl());
        video = qobject_cast<MpvVideoItem *>(component.create());
        if (!video) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        view.setContent(QUrl(), &component, video);
        view.show();
    }

    // The player attached and the film opened, until its first frames stand in the window.
    bool show(MpvPlayer &player, const QString &film)
    {
        video->setPlayer(&player);
        player.open(film);
        return waitFor([&] { return video->framesRendered() > 3; }, 30000);
    }
};

class MpvPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clip = testClip();
        ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
    }
    QString clip;
};

} // namespace

TEST(MpvPlayerOptions, NetworkAddressesMayNotReachLocalFiles)
{
    const QString local = MpvPlayer::protocolWhitelist(true);
    const QString remote = MpvPlayer::protocolWhitelist(false);
    EXPECT_TRUE(local.contains(QStringLiteral("protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]")));
    EXPECT_TRUE(remote.contains(QStringLiteral("protocol_whitelist=[udp,rtp,tcp,tls,http,https,crypto]")));
    EXPECT_TRUE(remote.startsWith(QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,")));

    struct Case { const char *address; bool local; } cases[] = {
        {"/home/a/film.mkv", true}, {"file:///home/a/film.mkv", true}, {"C:/films/a.mp4", true},
        {"https://cdn.example/a.m3u8", false}, {"http://h/a.mp4", false}};
    for (const auto &c : cases)
        EXPECT_EQ(MpvPlayer::isLocalAddress(QString::fromUtf8(c.address)), c.local) << c.address;
}

// The library loads on a thread of its own, once: a player made while it loads waits for it, as
// does every thread that asks, and the start's callback hears of the end of the load once.
TEST(MpvLibraryLoad, LoadsOnceWhileEveryoneWaitsForIt)
{
    std::atomic<int> heard{0};
    MpvLibrary::startLoading([&] { ++heard; });
    MpvLibrary::startLoading([&] { heard += 100; });
    MpvPlayer player;
    EXPECT_TRUE(player.isReady()) << player.errorString().toStdString();
    std::vector<std::thread> askers;
    std::atomic<int> answered{0};
    for (int i = 0; i < 4; ++i)
        askers.emplace_back([&] {
            if (MpvLibrary::waitUntilLoaded() && MpvLibrary::api().client_api_version() >> 16 >= 1)
                ++answered;
        });
    for (auto &t : askers)
        t.join();
    EXPECT_EQ(answered.load(), 4);
    EXPECT_TRUE(MpvLibrary::errorString().isEmpty());
    EXPECT_TRUE(waitFor([&] { return heard.load() == 1; }));
    QThread::msleep(50);
    EXPECT_EQ(heard.load(), 1);
}

// The renderer is never made to sleep until a frame's display time (it would hold up the UI thread,
// which waits for the render thread at every frame): the core hands frames over at that time. The
// option's name is checked by the real core, which ignores names it does not know.
TEST_F(MpvPlayerTest, HandsFramesOverAtTheirDisplayTime)
{
    MpvPlayer player;
    ASSERT_TRUE(player.isReady()) << player.errorString().toStdString();
    const QVariant offset = player.getProperty(QStringLiteral("video-timing-offset"));
    ASSERT_TRUE(offset.isValid());
    EXPECT_EQ(offset.toDouble(), 0.0) << offset.toString().toStdString();
}

TEST_F(MpvPlayerTest, OpensPlaysPausesSeeksAndEnds)
{
    MpvPlayer player;
    ASSERT_TRUE(player.isReady());
    SignalCounter opened(&player, &MpvPlayer::opened);
    player.open(clip);
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1; }));
    EXPECT_TRUE(player.isLoaded());
    ASSERT_TRUE(waitFor([&] { return player.isPlaying() && player.position() > 300; }))
        << "position " << player.position();
    EXPECT_TRUE(waitFor([&] { return player.duration() >= 9900 && player.duration() <= 10100; }));

    player.pause();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
    const qint64 pausedAt = player.position();
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_LE(std::abs(player.position() - pausedAt), 50);

    // Seeks are clamped to the film: a negative target is the start, not the end.
    player.seekTo(-4000);
    EXPECT_EQ(player.position(), 0);
    ASSERT_TRUE(waitFor([&] { return player.position() < 200; }));
    player.seekTo(4000);
    ASSERT_TRUE(waitFor([&] { return std::abs(player.position() - 4000) < 200; }));
    EXPECT_FALSE(player.isPlaying()) << "a seek while paused stays paused";

    player.setRate(2.0);
    player.setVolume(150);
    ASSERT_TRUE(waitFor([&] { return player.rate() == 2.0 && player.volume() == 100.0; }));
    player.setVolume(35);
    ASSERT_TRUE(waitFor([&] { return player.volume() == 35.0; }));

    player.seekTo(99000);
    EXPECT_EQ(player.position(), player.duration()) << "a seek past the end is the end";
    // Played into its end from a little before it. A paused film that has already
    // settled at its very end does not play on (it pauses again at once and never
    // reports its end), and how soon a seek settles depends on the load, so the
    // film is not played from the end itself.
    player.seekTo(player.duration() - 2000);
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.isCompleted(); })) << "position " << player.position();
    EXPECT_GE(player.position(), 9000);
}

TEST_F(MpvPlayerTest, FailedOpenReportsAndRefusesLocalFilesForNetworkAddresses)
{
    MpvPlayer player;
    SignalCounter failed(&player, &MpvPlayer::openFailed);
    player.open(QStringLiteral("/nonexistent/film.mp4"));
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    EXPECT_FALSE(player.isOpening());
    EXPECT_FALSE(player.isLoaded());

    player.open(clip, /*localFile=*/false);
    EXPECT_EQ(failed.count(), 2);
    EXPECT_FALSE(player.isOpening());
}

TEST_F(MpvPlayerTest, WidgetStateReplacesPlayerWhileOpeningAndReleasesFailedOne)
{
    VideoPlayerWidgetState state;
    state.setLocalFile(true);
    SignalCounter initialized(&state, &VideoPlayerWidgetState::changeVideoInitializeState);
    SignalCounter failed(&state, &VideoPlayerWidgetState::videoOpenFailed);

    state.initializeVideoPlayer(clip);
    QPointer<MpvPlayer> first = state.player();
    ASSERT_TRUE(first);
    // Replaced before it finished opening: the first player is released at once.
    state.initializeVideoPlayer(clip);
    QPointer<MpvPlayer> second = state.player();
    EXPECT_NE(first.data(), second.data());
    EXPECT_FALSE(first && first->isReady());
    ASSERT_TRUE(waitFor([&] { return initialized.count() >= 2 && state.videoLoaded(); }));
    EXPECT_TRUE(waitFor([&] { return first.isNull(); })) << "released player not deleted";
    EXPECT_EQ(failed.count(), 0);

    // Five-second skips and the speed range.
    ASSERT_TRUE(waitFor([&] { return second->duration() > 0; }));
    state.pause();
    state.playerSeekTo(7500);
    state.playerBackward();
    EXPECT_EQ(second->position(), 2500);
    state.playerBackward();
    EXPECT_EQ(second->position(), 0);
    state.playerSeekTo(second->duration() - 3000);
    state.playerForward();
    EXPECT_EQ(second->position(), second->duration());
    SignalCounter speed(&state, &VideoPlayerWidgetState::changeVideoPlaySpeed);
    struct { int tenths; bool accepted; } speeds[] = {{0, false}, {30, false}, {29, true}, {2, true}};
    for (const auto &s : speeds)
        EXPECT_EQ(state.setSpeed(s.tenths), s.accepted) << s.tenths;
    ASSERT_EQ(speed.count(), 2);
    EXPECT_TRUE(waitFor([&] { return std::abs(second->rate() - 0.2) < 1e-9; }));

    // A failed open releases its player too, instead of loading forever.
    state.initializeVideoPlayer(QStringLiteral("/nonexistent/film.mp4"));
    QPointer<MpvPlayer> third = state.player();
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    EXPECT_EQ(state.player(), nullptr);
    EXPECT_TRUE(waitFor([&] { return third.isNull(); }));
}

TEST_F(MpvPlayerTest, VideoItemShowsPicturesUnderQmlSubtitle)
{
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.engine()->addImportPath(QStringLiteral(VESK_BINARY_DIR "/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(640, 360);
    QQmlComponent component(view.engine());
    component.setData(R"(
        import QtQuick
        import Vesk
        Item {
            property alias video: video
            MpvVideoItem { id: video; anchors.fill: parent }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 60; color: "#AA000000"
                Text { anchors.centerIn: parent; text: "Hello there"; color: "white"; font.pixelSize: 32 }
            }
        })", QUrl());
    QObject *root = component.create();
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    view.show();

    MpvPlayer player;
    auto *video = root->property("video").value<MpvVideoItem *>();
    ASSERT_TRUE(video);
    video->setPlayer(&player);
    SignalCounter opened(&player, &MpvPlayer::opened);
    // Sent before the render context exists: it must wait for it, not fail.
    player.open(clip);
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1 && video->framesRendered() > 5; }, 30000))
        << "frames " << video->framesRendered() << " error " << player.errorString().toStdString();
    EXPECT_TRUE(waitFor([&] { return player.position() > 500; }));

    const QImage shot = view.grabWindow();
    ASSERT_FALSE(shot.isNull());
    // The test pattern is colourful: count distinct hues in the picture area.
    QSet<QRgb> colours;
    for (int y = 20; y < 280; y += 10)
        for (int x = 10; x < 630; x += 10)
            colours.insert(shot.pixel(x, y) & 0xF0F0F0);
    EXPECT_GT(colours.size(), 8) << "no video picture in the screenshot";
    int white = 0;
    for (int y = 305; y < 355; ++y)
        for (int x = 200; x < 440; ++x)
            white += qGray(shot.pixel(x, y)) > 230;
    EXPECT_GT(white, 100) << "no subtitle text over the video";
    video->setPlayer(nullptr);
}

// The learner leaves the player while its film plays: the item goes, and the player with it. The
// core's video output may have handed a frame over that no renderer will draw; it must not wait
// for it (up to a fifth of a second, the window's UI thread waiting with the render thread). The
// core says so in its own log, at its verbose level; and the core ends once the item has gone.
TEST_F(MpvPlayerTest, AVideoItemThatGoesWhileItsFilmPlaysLetsItsCoreGoWithoutWaitingForTheRenderer)
{
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(640, 360);
    QQmlComponent component(view.engine());
    component.setData(R"(
        import QtQuick
        import Vesk
        Item {
            property alias video: video
            MpvVideoItem { id: video; anchors.fill: parent }
            // Keeps the window drawing after the item has gone, as the next page's opening does.
            Rectangle { width: 20; height: 20; RotationAnimation on rotation { from: 0; to: 360; loops: Animation.Infinite } }
        })", QUrl());
    QObject *root = component.create();
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    view.show();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QQmlComponent itemComponent(view.engine());
        itemComponent.setData("import QtQuick\nimport Vesk\nMpvVideoItem { anchors.fill: parent }", QUrl());
        auto *video = qobject_cast<MpvVideoItem *>(itemComponent.create());
        ASSERT_TRUE(video);
        video->setParentItem(qobject_cast<QQuickItem *>(root));
        auto player = std::make_unique<MpvPlayer>();
        video->setPlayer(player.get());
        player->open(clip);
        ASSERT_TRUE(waitFor([&] { return video->framesRendered() > 10 && player->position() > 300; }, 30000))
            << "frames " << video->framesRendered() << " error " << player->errorString().toStdString();

        mpv_handle *log = MpvLibrary::api().create_client(player->handle().get(), "log");
        ASSERT_TRUE(log);
        MpvLibrary::api().request_log_messages(log, "v");
        std::atomic<bool> ended{false};
        std::atomic<int> waits{0};
        std::thread reader([&] {
            QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired()) {
                const mpv_event *event = MpvLibrary::api().wait_event(log, 0.2);
                if (event->event_id == MPV_EVENT_SHUTDOWN) {
                    ended = true;
                    break;
                }
                if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
                    const auto *message = static_cast<const mpv_event_log_message *>(event->data);
                    if (std::strstr(message->text, "not being called or stuck"))
                        ++waits;
                }
            }
            MpvLibrary::api().destroy(log);
        });
        // As the player's page goes: the item, then its screen's player.
        delete video;
        player.reset();
        EXPECT_TRUE(waitFor([&] { return ended.load(); }, 20000)) << "the core did not end";
        reader.join();
        EXPECT_EQ(waits.load(), 0) << "the video output waited for a frame no renderer drew";
    }
}

// The window closes while a film still plays in it, its item gone a moment before and its player
// kept a while longer (as at the program's end): the window's scene graph frees the render context
// its item left, so the core still ends once its player goes.
TEST_F(MpvPlayerTest, AWindowThatClosesWhileItsFilmPlaysLetsItsCoreEndWithThePlayer)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(640, 360);
    QQmlComponent component(view->engine());
    component.setData(R"(
        import QtQuick
        import Vesk
        Item {
            MpvVideoItem { objectName: "video"; anchors.fill: parent }
            Rectangle { width: 20; height: 20; RotationAnimation on rotation { from: 0; to: 360; loops: Animation.Infinite } }
        })", QUrl());
    QObject *root = component.create();
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view->setContent(QUrl(), &component, root);
    view->show();
    auto *video = root->findChild<MpvVideoItem *>(QStringLiteral("video"));
    ASSERT_TRUE(video);
    auto player = std::make_unique<MpvPlayer>();
    video->setPlayer(player.get());
    player->open(clip);
    ASSERT_TRUE(waitFor([&] { return video->framesRendered() > 10 && player->position() > 300; }, 30000))
        << "frames " << video->framesRendered() << " error " << player->errorString().toStdString();

    mpv_handle *watch = MpvLibrary::api().create_client(player->handle().get(), "watch");
    ASSERT_TRUE(watch);
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (MpvLibrary::api().wait_event(watch, 0.2)->event_id == MPV_EVENT_SHUTDOWN) {
                ended = true;
                break;
            }
        }
        MpvLibrary::api().destroy(watch);
    });
    // The item goes while its player still holds the video output; a few frames later (its render
    // context retired by then) the window goes too, and only then the player.
    delete video;
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    view.reset();
    player.reset();
    EXPECT_TRUE(waitFor([&] { return ended.load(); }, 20000)) << "the core did not end";
    reader.join();
}

// The picture stands the right way up: a clip red above and blue below shows
// red at the top of the item and blue at its foot.
TEST(MpvVideoItemPicture, StandsTheRightWayUp)
{
    QTemporaryDir dir;
    const QString halves = dir.filePath(QStringLiteral("halves.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-v", "error", "-y", "-filter_complex",
                  "color=c=0xE01010:s=320x90:r=25:d=3[a];color=c=0x1010E0:s=320x90:r=25:d=3[b];[a][b]vstack",
                  "-c:v", "libx264", "-pix_fmt", "yuv420p", halves});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();

    ItemWindow window;
    MpvVideoItem *video = window.video;
    ASSERT_TRUE(video);
    QQuickView &view = window.view;
    MpvPlayer player;
    ASSERT_TRUE(window.show(player, halves)) << player.errorString().toStdString();

    QImage shot;
    const auto isRed = [](QRgb c) { return qRed(c) > 160 && qBlue(c) < 80; };
    const auto isBlue = [](QRgb c) { return qBlue(c) > 160 && qRed(c) < 80; };
    // Looked at until a frame stands in the window (the first may be black).
    EXPECT_TRUE(waitFor([&] {
        shot = view.grabWindow();
        return isRed(shot.pixel(320, 60)) || isBlue(shot.pixel(320, 60));
    }, 10000));
    EXPECT_TRUE(isRed(shot.pixel(320, 60))) << "top: " << std::hex << shot.pixel(320, 60);
    EXPECT_TRUE(isBlue(shot.pixel(320, 300))) << "foot: " << std::hex << shot.pixel(320, 300);
    video->setPlayer(nullptr);
}

// At its end the film rests on its last frame; play, and play-or-pause (a click
// on the picture, Space, the play button), start it again from the start
// instead of pausing again at once.
TEST_F(MpvPlayerTest, PlayAtTheEndPlaysAgainFromTheStart)
{
    struct Case
    {
        const char *name;
        void (MpvPlayer::*action)();
    };
    const Case cases[] = {{"play", &MpvPlayer::play}, {"play or pause", &MpvPlayer::playOrPause}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MpvPlayer player;
        SignalCounter opened(&player, &MpvPlayer::opened);
        player.open(clip);
        ASSERT_TRUE(waitFor([&] { return opened.count() == 1 && player.duration() > 0; }));
        player.seekTo(player.duration() - 1000);
        player.play();
        ASSERT_TRUE(waitFor([&] { return player.isCompleted() && !player.isPlaying(); })) << player.position();

        (player.*c.action)();
        EXPECT_TRUE(waitFor([&] { return player.isPlaying() && !player.isCompleted() && player.position() < 2000; }, 10000))
            << "playing " << player.isPlaying() << " at " << player.position();
        // And it plays on from there.
        const qint64 from = player.position();
        EXPECT_TRUE(waitFor([&] { return player.position() > from + 300; }, 10000)) << player.position();
    }
}

// A square film in a wide item: kept in its ratio it leaves bars at the item's
// sides; stretched, its picture reaches them.
TEST(MpvVideoItemPicture, KeepsTheFilmsRatioOrStretchesOverTheItem)
{
    QTemporaryDir dir;
    const QString square = dir.filePath(QStringLiteral("square.mp4"));
    ASSERT_TRUE(videotest::makeColourClip(square, QStringLiteral("0xE01010"), QStringLiteral("480x480"), 5));

    ItemWindow window;
    MpvVideoItem *video = window.video;
    ASSERT_TRUE(video);
    QQuickView &view = window.view;
    MpvPlayer player;
    ASSERT_TRUE(window.show(player, square)) << player.errorString().toStdString();
    player.pause();

    const auto isFilm = [](QRgb c) { return qRed(c) > 160 && qGreen(c) < 80 && qBlue(c) < 80; };
    const auto isBar = [](QRgb c) { return qGray(c) < 30; };
    for (const bool keep : {false, true, false}) {
        SCOPED_TRACE(keep ? "kept" : "stretched");
        video->setKeepAspect(keep);
        QImage shot;
        // The middle is the film's either way; the sides only when stretched.
        EXPECT_TRUE(waitFor([&] {
            shot = view.grabWindow();
            const bool sides = keep ? isBar(shot.pixel(20, 180)) && isBar(shot.pixel(620, 180))
                                    : isFilm(shot.pixel(20, 180)) && isFilm(shot.pixel(620, 180));
            return isFilm(shot.pixel(320, 180)) && sides;
        }, 10000)) << std::hex << "left " << shot.pixel(20, 180) << " middle " << shot.pixel(320, 180) << " right "
                   << shot.pixel(620, 180);
    }
    video->setPlayer(nullptr);
}

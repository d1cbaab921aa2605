#include "presentation/player/player_screen_fixture.h"
#include "presentation/video/video_test_support.h"
#include "support/media_server.h"

#include "page/video_play/video_play_screen_state.h"
#include "page/video_play/wake_lock.h"
#include "widget/_base/frame_controller.h"
#include "widget/player/mpv_player.h"
#include "widget/player/picture_taps.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>

// The catalogue player on real libmpv under Xvfb, with a clip made by ffmpeg
// served over loopback with byte ranges.
using playertest::PlayerScreenFixture;
using playertest::waitUntil;

namespace {

// Share of pixels in an area that are neither near black nor near grey: the
// test pattern's colour bars.
double colourShare(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    int coloured = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 120 && c.value() > 80)
                ++coloured;
        }
    return coloured * 4.0 / (r.width() * r.height());
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class PlayerVideoTest : public PlayerScreenFixture
{
protected:
    void SetUp() override
    {
        PlayerScreenFixture::SetUp();
        ServiceLocator::instance().registerFactory<VideoPlayViewModel>([](ServiceLocator &) {
            return std::make_shared<VideoPlayViewModel>(VideoPlayData{}, nullptr, nullptr);
        });
        clip = videotest::testClip();
        ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
        media = std::make_unique<MediaServer>(clip);
    }
    void TearDown() override
    {
        qunsetenv("VESK_VIDEO_CA_FILE");
        delete local.data();
        PlayerScreenFixture::TearDown();
    }

    PlayerScreenState *openFilm(const QString &url)
    {
        return open({{"subtitleId", "7"}, {"movieTitle", "Film"}, {"videoUrl", url}});
    }
    MpvPlayer *player() const { return screen && screen->videoState() ? screen->videoState()->player() : nullptr; }
    // The local-file player in the same window, opening a film.
    VideoPlayScreenState *openLocal(const QString &film)
    {
        component = new QQmlComponent(view.engine(), &view);
        component->setData("import Vesk\nVideoPlayScreen {}\n", QUrl());
        QObject *object = component->create();
        if (!object) {
            ADD_FAILURE() << component->errorString().toStdString();
            return nullptr;
        }
        view.setContent(QUrl(), component, object);
        view.show();
        local = qobject_cast<VideoPlayScreenState *>(object);
        if (local)
            local->initializeVideoPlayer(film);
        return local;
    }
    bool opened() const { return screen->isVideoInitialized() && !record().isLoading; }
    // Seeks while paused, and waits for the player to be there.
    bool at(qint64 ms) const
    {
        return player() && std::abs(player()->position() - ms) < 150;
    }

    // A CA, and a certificate it signed for 127.0.0.1.
    bool makeCertificates(const QString &dir)
    {
        const QString ext = dir + "/ext.cnf";
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
        f.close();
        return run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out",
                               dir + "/ca.pem", "-days", "2", "-subj", "/CN=Player Test CA", "-addext",
                               "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
               && run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/server.key", "-out",
                                  dir + "/server.csr", "-subj", "/CN=127.0.0.1"})
               && run("openssl", {"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
                                  dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2",
                                  "-extfile", ext});
    }
    bool startTls(const QString &dir)
    {
        QFile cert(dir + "/server.pem");
        QFile key(dir + "/server.key");
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        return media->startTls(QSslCertificate(&cert, QSsl::Pem), QSslKey(&key, QSsl::Rsa, QSsl::Pem));
    }

    QString clip;
    std::unique_ptr<MediaServer> media;
    QPointer<VideoPlayScreenState> local;
};

TEST_F(PlayerVideoTest, opensPlaysStepsRepeatsAndSetsSpeed)
{
    ASSERT_TRUE(media->start());
    ASSERT_TRUE(openFilm(media->url()));
    // The subtitle first, then the film under its own message until it opens.
    ASSERT_TRUE(waitUntil([&] { return record().loadingMessage == PlayerScreenState::videoLoadingText(); }));
    EXPECT_TRUE(record().isLoading);
    EXPECT_TRUE(record().hasSubtitle());
    ASSERT_TRUE(waitUntil([&] { return opened(); }, 30000)) << record().loadingMessage.toStdString();
    EXPECT_EQ(record().loadingMessage, QString());
    EXPECT_GT(media->partialAnswers(), 0) << "the film is read in byte ranges";
    ASSERT_TRUE(waitUntil([&] { return screen->isPlaying() && player()->position() > 1200; }, 30000));
    EXPECT_TRUE(screen->wakeLock()->isActive()) << "the screen stays awake while the film plays";
    EXPECT_FALSE(child("selectFileButton")->isVisible());
    EXPECT_FALSE(child("backgroundImage")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !currentText().isEmpty(); }, 10000));

    // The picture is drawn.
    ASSERT_TRUE(waitUntil([&] {
        const QImage frame = view.grabWindow();
        return colourShare(frame, QRect(0, 0, frame.width(), frame.height() * 2 / 3)) > 0.2;
    }, 15000));

    screen->videoState()->pause();
    ASSERT_TRUE(waitUntil([&] { return !screen->isPlaying(); }));
    EXPECT_FALSE(screen->wakeLock()->isActive());
    screen->videoState()->playerSeekTo(0);
    ASSERT_TRUE(waitUntil([&] { return at(0); }));
    EXPECT_TRUE(record().currentSentence.isEmptySentence());

    // Steps land on start + delay.
    screen->goNextSubtitle();
    ASSERT_TRUE(waitUntil([&] { return at(1000); }));
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
    screen->changeSubtitleDelay(true); // +500: at 1000 the subtitle reads 500
    EXPECT_TRUE(record().currentSentence.isEmptySentence());
    screen->goNextSubtitle();
    ASSERT_TRUE(waitUntil([&] { return at(1500); })) << player()->position();
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
    screen->goNextSubtitle();
    ASSERT_TRUE(waitUntil([&] { return at(4500); })) << player()->position();
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
    EXPECT_FALSE(screen->isPlaying()) << "a step while paused stays paused";

    // A negative delay at the first sentence seeks to 0, not from the end.
    for (int i = 0; i < 4; ++i)
        screen->changeSubtitleDelay(false); // -1500
    screen->videoState()->playerSeekTo(3000); // reads 4500: the second sentence
    ASSERT_TRUE(waitUntil([&] { return at(3000); })) << player()->position();
    ASSERT_EQ(currentText(), QStringLiteral("Second sentence here"));
    screen->goPrevSubtitle(); // 1000 - 1500
    ASSERT_TRUE(waitUntil([&] { return at(0); })) << player()->position();
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
    // Once more at the first sentence: the film stays at 0 (it is paused, so
    // a wrong seek would stay where it went; a seek's passing reports settle).
    screen->goPrevSubtitle();
    EXPECT_TRUE(waitUntil([&] { return at(0); }, 5000)) << player()->position();
    EXPECT_FALSE(screen->isPlaying());

    // Repeat seeks to the sentence and plays.
    screen->videoState()->playerSeekTo(2000); // reads 3500: between cues
    ASSERT_TRUE(waitUntil([&] { return at(2000); }));
    screen->onChangeVideoPosition(1000); // reads 2500: the first sentence
    ASSERT_EQ(currentText(), QStringLiteral("Hello brave new world"));
    screen->repeat();
    ASSERT_TRUE(waitUntil([&] { return screen->isPlaying(); }));
    // The seek's new position may be reported after the playing state.
    EXPECT_TRUE(waitUntil([&] { return player()->position() < 1500; })) << player()->position();

    // Reading the sentence aloud pauses the film first.
    screen->speak();
    ASSERT_TRUE(waitUntil([&] { return !screen->isPlaying(); }));

    // Speeds 1..29 tenths are set, 30 is not.
    screen->setPlaySpeed(2);
    ASSERT_TRUE(waitUntil([&] { return player()->rate() == 0.2; }));
    EXPECT_EQ(screen->playSpeed(), 2);
    screen->setPlaySpeed(29);
    ASSERT_TRUE(waitUntil([&] { return player()->rate() == 2.9; }));
    screen->setPlaySpeed(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->playSpeed(), 29);
    EXPECT_EQ(player()->rate(), 2.9);

    // Leaving releases the player and the wake lock.
    QPointer<MpvPlayer> released = player();
    leave();
    ASSERT_TRUE(waitUntil([&] { return released.isNull(); }));
}

// The panel shows with the control bar and lies over the picture. A pointer
// moving onto one of its buttons is still over the picture: the panel stays
// (it hid and came back on every move, so a click could meet no button), and
// the button works.
TEST_F(PlayerVideoTest, panelStaysWhileThePointerMovesOverItsButtons)
{
    ASSERT_TRUE(media->start());
    ASSERT_TRUE(openFilm(media->url()));
    ASSERT_TRUE(waitUntil([&] { return opened(); }, 30000)) << record().loadingMessage.toStdString();
    screen->videoState()->pause();
    ASSERT_TRUE(waitUntil([&] { return !screen->isPlaying(); }));
    screen->videoState()->playerSeekTo(0);
    ASSERT_TRUE(waitUntil([&] { return at(0); }));

    playertest::DrivenPointerOnly drivenPointer(&view);
    auto hover = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
        QCoreApplication::processEvents();
    };
    QQuickItem *panel = child("controlPanel");
    QQuickItem *next = child("nextSentence");
    ASSERT_TRUE(panel && next);
    const QPointF picture(screen->width() * 0.3, screen->height() * 0.4);
    hover(picture);
    hover(picture + QPointF(3, 0));
    ASSERT_TRUE(waitUntil([&] { return screen->showControls() && panel->isVisible() && next->isVisible(); }, 5000));

    int hidden = 0;
    QObject::connect(screen, &PlayerScreenState::showControlsChanged, screen, [&] {
        if (!screen->showControls())
            ++hidden;
    });
    const QPointF button = next->mapToScene(QPointF(next->width() / 2, next->height() / 2));
    for (int i = 1; i <= 8; ++i) {
        hover(picture + (button - picture) * (i / 8.0));
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < 4; ++i) {
        hover(button + QPointF(i % 2, 0));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(hidden, 0) << "the panel hid under the pointer";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(next->property("hovered").toBool());

    auto press = [&](QEvent::Type type) {
        QMouseEvent e(type, button, view.mapToGlobal(button), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
        QCoreApplication::processEvents();
    };
    press(QEvent::MouseButtonPress);
    press(QEvent::MouseButtonRelease);
    ASSERT_TRUE(waitUntil([&] { return at(1000); })) << player()->position();
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
}

// Clicks on the pictures of both players, in the window and in full screen
// (the catalogue player's entered by the title bar's button, the local one's
// by its own control). In full screen both take them alike: a click plays or
// pauses and a double click leaves full screen. In the window the catalogue
// player's click shows or hides the control bar and its double click plays or
// pauses; the local player's click plays or pauses and its double click gives
// full screen. A click acts once the double-click interval has passed.
enum class Player { Catalogue, Local };

struct PictureClickCase
{
    const char *name;
    Player player;
    bool fullScreen;
    bool doubleClick;
    bool togglesPlay;
    bool togglesBar;
    bool fullScreenAfter;
    friend void PrintTo(const PictureClickCase &c, std::ostream *os) { *os << c.name; }
};

// The players in a desktop window: the catalogue player under the window's title bar.
class DesktopPlayerTest : public PlayerVideoTest
{
protected:
    // Full screen reaches the window as in the program.
    void SetUp() override
    {
        AppWindowState::instance()->setDesktopApp(true);
        PlayerVideoTest::SetUp();
    }
    void TearDown() override
    {
        if (screen)
            screen->setFullScreen(false);
        if (local)
            local->setFullScreen(false);
        AppWindowState::instance()->setFullScreen(false);
        AppWindowState::instance()->setDesktopApp(false);
        PlayerVideoTest::TearDown();
    }
};

class PictureClicks : public DesktopPlayerTest, public ::testing::WithParamInterface<PictureClickCase> {};

TEST_P(PictureClicks, actAsInTheWindowOrInFullScreen)
{
    const PictureClickCase &c = GetParam();
    const bool catalogue = c.player == Player::Catalogue;
    // Only the pointer driven here reaches the window: another window's would show the bar.
    playertest::DrivenPointerOnly drivenPointer(&view);
    videotest::SentPointer pointer(&view);
    QQuickItem *shown = nullptr;
    if (catalogue) {
        ASSERT_TRUE(media->start());
        shown = openFilm(media->url());
    } else {
        shown = openLocal(clip);
    }
    ASSERT_TRUE(shown);
    const auto playing = [&] { return catalogue ? screen->isPlaying() : local->isPlaying(); };
    const auto fullScreen = [&] { return catalogue ? screen->isFullScreen() : local->isFullScreen(); };
    const auto film = [&] { return catalogue ? player() : local->player(); };
    ASSERT_TRUE(waitUntil([&] { return (catalogue ? opened() : local->player() && local->player()->isLoaded()) && playing(); }, 30000));
    PictureTaps *taps = shown->findChild<PictureTaps *>();
    auto *overlay = (catalogue ? child("videoWidget") : shown)->property("overlay").value<QQuickItem *>();
    ASSERT_TRUE(taps && overlay);

    if (c.fullScreen) {
        if (catalogue) {
            // Out of full screen the window's title bar stands over the player; its full-screen
            // button is how a person enters full screen.
            QQuickItem *button = child("titleFullscreen");
            ASSERT_TRUE(button && button->isVisible());
            pointer.click(button->mapToScene(QPointF(button->width() / 2, button->height() / 2)));
        } else {
            local->setFullScreen(true);
        }
        ASSERT_TRUE(waitUntil([&] { return fullScreen() && view.windowStates().testFlag(Qt::WindowFullScreen); }, 5000));
    }
    // The window settles at its size before the picture is aimed at.
    QSize size;
    waitUntil([&] {
        const bool still = size == view.size();
        size = view.size();
        return still && std::abs(shown->width() - size.width()) < 1;
    }, 3000);

    // On the picture, away from the panel's buttons in the middle and the back button.
    QPointF picture(shown->width() * 0.2, shown->height() * 0.35);
    if (!catalogue) {
        QQuickItem *video = shown->findChild<QQuickItem *>("videoItem");
        ASSERT_TRUE(video);
        picture = video->mapToScene(QPointF(video->width() / 2, video->height() * 0.2));
    }
    // The bar shown by the pointer moving there, and kept while the clicks are judged.
    pointer.move(picture);
    pointer.move(picture + QPointF(2, 0));
    ASSERT_TRUE(waitUntil([&] { return overlay->property("controlsVisible").toBool(); }, 5000));
    QObject *bar = overlay->findChild<QObject *>("controlBar");
    ASSERT_TRUE(bar);
    bar->property("controlsState").value<QObject *>()->setProperty("hideDelayMs", 600000);

    const bool wasPlaying = playing();
    const qint64 from = film()->position();
    if (c.doubleClick) {
        pointer.doubleClick(picture);
    } else {
        pointer.click(picture);
        // Nothing until the interval has passed.
        EXPECT_TRUE(taps->pending());
        EXPECT_EQ(playing(), wasPlaying);
    }
    ASSERT_TRUE(waitUntil([&] { return !taps->pending(); }, 5000));

    EXPECT_TRUE(waitUntil([&] { return fullScreen() == c.fullScreenAfter; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return view.windowStates().testFlag(Qt::WindowFullScreen) == c.fullScreenAfter; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return playing() == (c.togglesPlay ? !wasPlaying : wasPlaying); }, 5000))
        << "playing " << playing();
    EXPECT_TRUE(waitUntil([&] { return overlay->property("controlsVisible").toBool() == !c.togglesBar; }, 5000))
        << "the bar is " << (overlay->property("controlsVisible").toBool() ? "shown" : "hidden");
    if (!c.togglesPlay)
        EXPECT_TRUE(waitUntil([&] { return film()->position() > from + 300; }, 5000))
            << "the film plays on: " << film()->position() << " from " << from;
}

INSTANTIATE_TEST_SUITE_P(
    PlayerVideo, PictureClicks,
    ::testing::Values(
        PictureClickCase{"catalogueWindowClickShowsOrHidesTheBar", Player::Catalogue, false, false, false, true, false},
        PictureClickCase{"catalogueWindowDoubleClickPlaysOrPauses", Player::Catalogue, false, true, true, false, false},
        PictureClickCase{"catalogueFullScreenClickPlaysOrPauses", Player::Catalogue, true, false, true, false, true},
        PictureClickCase{"catalogueFullScreenDoubleClickLeavesFullScreen", Player::Catalogue, true, true, false, false, false},
        PictureClickCase{"localWindowClickPlaysOrPauses", Player::Local, false, false, true, false, false},
        PictureClickCase{"localWindowDoubleClickGivesFullScreen", Player::Local, false, true, false, false, true},
        PictureClickCase{"localFullScreenClickPlaysOrPauses", Player::Local, true, false, true, false, true},
        PictureClickCase{"localFullScreenDoubleClickLeavesFullScreen", Player::Local, true, true, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A square film in both players: kept in its ratio it leaves bars at the sides
// of the display area; "stretched" fills the area, which in the catalogue
// player is the frame's body under the title bar.
TEST_F(DesktopPlayerTest, aSquareFilmKeepsItsBarsOrIsStretchedOverTheArea)
{
    QTemporaryDir dir;
    const QString square = dir.filePath(QStringLiteral("square.mp4"));
    ASSERT_TRUE(videotest::makeColourClip(square, QStringLiteral("0xE01010"), QStringLiteral("480x480"), 20));
    MediaServer squareMedia(square);
    ASSERT_TRUE(squareMedia.start());
    // The bar stays hidden: only the pointer driven here, none, reaches the window.
    playertest::DrivenPointerOnly drivenPointer(&view);

    const auto isFilm = [](QRgb c) { return qRed(c) > 160 && qGreen(c) < 80 && qBlue(c) < 80; };
    for (const Player which : {Player::Catalogue, Player::Local}) {
        const bool catalogue = which == Player::Catalogue;
        SCOPED_TRACE(catalogue ? "the catalogue player" : "the local player");
        QQuickItem *area = nullptr;
        QQuickItem *video = nullptr;
        std::function<void()> toggle;
        if (catalogue) {
            ASSERT_TRUE(open({{"movieTitle", "Square"}, {"videoUrl", squareMedia.url()}}));
            ASSERT_TRUE(waitUntil([&] { return opened() && screen->isPlaying(); }, 30000));
            area = child("frameBody");
            video = child("videoWidget")->property("videoItem").value<QQuickItem *>();
            toggle = [&] { screen->toggleDisplayMode(); };
        } else {
            leave();
            ASSERT_TRUE(openLocal(square));
            ASSERT_TRUE(waitUntil([&] { return local->player() && local->player()->isLoaded() && local->isPlaying(); }, 30000));
            area = local;
            video = local->findChild<QQuickItem *>("videoItem");
            toggle = [&] { local->toggleDisplayMode(); };
        }
        ASSERT_TRUE(area && video);
        ASSERT_TRUE(waitUntil([&] { return video->property("framesRendered").toInt() > 3; }, 30000));
        (catalogue ? player() : local->player())->pause();

        for (const bool stretched : {false, true, false}) {
            SCOPED_TRACE(stretched ? "stretched" : "in the film's ratio");
            if (stretched != ((catalogue ? screen->videoDisplayMode() : local->videoDisplayMode()) == "stretched"))
                toggle();
            // Above the panel's buttons in the middle, below the title bar and the top line.
            const QRectF a = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
            const int y = int(a.top() + a.height() * 0.3);
            const QPoint left(int(a.left()) + 4, y), middle(int(a.center().x()), y), right(int(a.right()) - 5, y);
            QImage shot;
            const bool seen = waitUntil([&] {
                shot = view.grabWindow();
                const bool sides = isFilm(shot.pixel(left)) && isFilm(shot.pixel(right));
                const bool bars = !isFilm(shot.pixel(left)) && !isFilm(shot.pixel(right));
                return isFilm(shot.pixel(middle)) && (stretched ? sides : bars);
            }, 10000);
            const QString name = QStringLiteral("%1_%2.png").arg(catalogue ? "catalogue" : "local",
                                                                 stretched ? "stretched" : "video_ratio");
            QDir().mkpath(QStringLiteral(VESK_BINARY_DIR "/screenshots/display_modes"));
            shot.save(QStringLiteral(VESK_BINARY_DIR "/screenshots/display_modes/") + name);
            EXPECT_TRUE(seen) << std::hex << "left " << shot.pixel(left) << " middle " << shot.pixel(middle)
                              << " right " << shot.pixel(right);
        }
    }
}

// In full screen the title bar hidden over the top of the picture leaves what
// lies there to the pointer: the native line's tab takes a click, which moves
// no window. The top edge brings the bar back.
TEST_F(DesktopPlayerTest, inFullScreenTheHiddenTitleBarLeavesTheNativeLinesTabToTheClick)
{
    playertest::DrivenPointerOnly drivenPointer(&view);
    videotest::SentPointer pointer(&view);
    ASSERT_TRUE(media->start());
    ASSERT_TRUE(openFilm(media->url()));
    ASSERT_TRUE(waitUntil([&] { return opened() && screen->isPlaying(); }, 30000));
    screen->setFullScreen(true);
    ASSERT_TRUE(waitUntil([&] { return view.windowStates().testFlag(Qt::WindowFullScreen) && child("frameBody")->y() == 0; }, 5000));
    player()->pause();
    screen->videoState()->playerSeekTo(1500); // the first sentence, with its native text
    QQuickItem *tab = child("nativeTab");
    QQuickItem *text = child("nativeText");
    QQuickItem *titleBar = child("windowTitleBar");
    ASSERT_TRUE(tab && text && titleBar);
    ASSERT_TRUE(waitUntil([&] { return tab->isVisible() && text->isVisible(); }, 10000));
    const QPointF onTab = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2));
    ASSERT_LT(onTab.y(), titleBar->height()) << "the tab lies under the title bar's strip";

    pointer.move(onTab + QPointF(0, 40));
    pointer.move(onTab);
    pointer.click(onTab);
    EXPECT_TRUE(waitUntil([&] { return !text->isVisible(); }, 5000)) << "the tab did not take the click";
    EXPECT_EQ(titleBar->parentItem()->opacity(), 0) << "the bar showed over the tab";
    EXPECT_TRUE(view.windowStates().testFlag(Qt::WindowFullScreen));
    pointer.click(onTab);
    EXPECT_TRUE(waitUntil([&] { return text->isVisible(); }, 5000));

    pointer.move(QPointF(onTab.x(), 0));
    EXPECT_TRUE(waitUntil([&] { return titleBar->parentItem()->opacity() == 1; }, 5000)) << "the top edge shows the bar";
}

struct FailureCase
{
    const char *name;
    MediaServer::Mode mode;
};

class FilmFailure : public PlayerVideoTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FilmFailure, endsInTheErrorAndTheScreenGoesOnWithoutAFilm)
{
    media->mode = GetParam().mode;
    ASSERT_TRUE(media->start());
    ASSERT_TRUE(openFilm(media->url()));
    ASSERT_TRUE(waitUntil([&] { return record().loadingMessage == PlayerScreenState::videoErrorText(); }, 45000))
        << record().loadingMessage.toStdString();
    EXPECT_GT(media->requests(), 0);
    EXPECT_FALSE(record().isLoading);
    EXPECT_FALSE(child("loadingCircle")->isVisible());
    EXPECT_FALSE(screen->isVideoInitialized());
    EXPECT_FALSE(player()) << "the failed player is released";
    EXPECT_TRUE(child("selectFileButton")->isVisible());
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
}

INSTANTIATE_TEST_SUITE_P(PlayerVideo, FilmFailure,
                         ::testing::Values(FailureCase{"notFound", MediaServer::Mode::NotFound},
                                           FailureCase{"silentServer", MediaServer::Mode::Silent}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayerVideoTest, httpsServerIsCheckedAgainstTheGivenCa)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(makeCertificates(dir.path())) << "openssl could not make the certificates";
    ASSERT_TRUE(startTls(dir.path()));

    // Not trusted: refused.
    ASSERT_TRUE(openFilm(media->url()));
    ASSERT_TRUE(waitUntil([&] { return record().loadingMessage == PlayerScreenState::videoErrorText(); }, 45000))
        << record().loadingMessage.toStdString();
    EXPECT_FALSE(screen->isVideoInitialized());
    EXPECT_EQ(media->requests(), 0) << "no request reaches an untrusted server";
    leave();

    // Its CA given: plays.
    qputenv("VESK_VIDEO_CA_FILE", QFile::encodeName(dir.filePath("ca.pem")));
    ASSERT_TRUE(openFilm(media->url()));
    ASSERT_TRUE(waitUntil([&] { return opened(); }, 30000)) << record().loadingMessage.toStdString();
    ASSERT_TRUE(waitUntil([&] { return screen->isPlaying() && player()->position() > 300; }, 30000));
    EXPECT_GT(media->requests(), 0);
}

} // namespace

// The catalogue player's panel with its film slot alone: a click on the slot
// where a person clicks (not its button) opens its dialog and the panel stays
// under it until the film is taken; the film opens. A film picked after one
// played faster opens at the normal speed, and the panel says so.
TEST_F(PlayerVideoTest, aFilmPickedByItsSlotOpensAndASecondOneAtTheNormalSpeed)
{
    ASSERT_TRUE(open({{"movieTitle", "Film"}}));
    auto panel = [&] { return child("selectPanel"); };
    QQuickItem *speedLabel = child("speedLabel");
    ASSERT_TRUE(speedLabel);
    for (int film = 1; film <= 2; ++film) {
        SCOPED_TRACE(film);
        MpvPlayer *before = player();
        screen->setShowSelectFile(true);
        ASSERT_TRUE(waitUntil([&] { return panel() != nullptr; }));
        QQuickItem *slot = panel()->findChild<QQuickItem *>("videoArea");
        ASSERT_TRUE(slot);
        // Guarded: a panel that closed would take its slot's dialog with it.
        QPointer<QObject> dialog = slot->property("dialog").value<QObject *>();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(clip).absolutePath()));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, slot->mapToScene(QPointF(slot->width() / 2, 24)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return dialog && dialog->property("visible").toBool(); }, 10000));
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel() && dialog) << "the panel stays while its dialog is open";
        ASSERT_TRUE(videotest::chooseInFileDialog(view, clip));
        ASSERT_TRUE(waitUntil([&] { return player() && player() != before && opened() && player()->isLoaded(); }, 30000));
        EXPECT_EQ(panel(), nullptr) << "the panel closes once the film is taken";
        EXPECT_EQ(screen->playSpeed(), 10);
        EXPECT_EQ(speedLabel->property("text").toString(), "1.0 x");
        EXPECT_EQ(player()->rate(), 1.0);
        screen->setPlaySpeed(16);
        ASSERT_TRUE(waitUntil([&] { return screen->playSpeed() == 16 && std::abs(player()->rate() - 1.6) < 0.01; }));
        EXPECT_EQ(speedLabel->property("text").toString(), "1.6 x");
        // The file button is back once the film is paused.
        player()->pause();
        ASSERT_TRUE(waitUntil([&] { return !screen->isPlaying(); }));
    }
}

// A catalogue film that never opens (a server that takes the connection and
// never answers), after the pointer has shown the control bar and the bar has
// hidden again, taking the learner's panel with it: once the open has failed
// the panel is back, and a click on its back button leaves the player.
#include "presentation/player/player_screen_fixture.h"
#include "presentation/video/video_test_support.h"
#include "support/media_server.h"

using playertest::PlayerScreenFixture;
using playertest::waitUntil;

namespace {

class FailedFilmPanel : public PlayerScreenFixture
{
protected:
    void SetUp() override
    {
        PlayerScreenFixture::SetUp();
        clip = videotest::testClip();
        ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
        media = std::make_unique<MediaServer>(clip);
        media->mode = MediaServer::Mode::Silent;
        ASSERT_TRUE(media->start());
    }
    void hover(QPointF p)
    {
        QMouseEvent e(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
        QCoreApplication::processEvents();
    }

    QString clip;
    std::unique_ptr<MediaServer> media;
};

TEST_F(FailedFilmPanel, thePanelShowsAgainAndItsBackButtonLeaves)
{
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}, {"videoUrl", media->url()}}));
    playertest::DrivenPointerOnly drivenPointer(&view);
    ASSERT_TRUE(waitUntil([&] { return screen->videoState() && screen->videoState()->player(); }, 20000));

    // The pointer over the picture while the film is opening shows the bar;
    // resting, the bar hides after its delay, and the panel goes with it.
    bool shown = false;
    const QPointF picture(screen->width() * 0.4, screen->height() * 0.5);
    ASSERT_TRUE(waitUntil([&] {
        hover(picture + QPointF(shown ? 0 : 3, 0));
        shown = true;
        return !screen->showControls();
    }, 20000)) << "the bar never hid the panel";
    QQuickItem *panel = child("controlPanel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(record().loadingMessage == PlayerScreenState::videoLoadingText()) << "the film failed too soon";

    ASSERT_TRUE(waitUntil([&] { return record().loadingMessage == PlayerScreenState::videoErrorText(); }, 45000))
        << record().loadingMessage.toStdString();
    EXPECT_TRUE(screen->showControls());
    EXPECT_TRUE(panel->isVisible()) << "the panel stays hidden after the failed open";
    QQuickItem *back = child("backButton");
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible());
    EXPECT_TRUE(child("nextSentence")->isVisible()) << "the subtitle's steps are there";

    // The back button under a click, as a person gives it.
    const QPointF at = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
    hover(at);
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
    EXPECT_TRUE(waitUntil([&] { return router->location() == QLatin1String("/cinema"); }, 5000))
        << "still at " << router->location().toStdString();
}

} // namespace

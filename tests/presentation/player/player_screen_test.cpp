/*
 * Covers what the player screen does while no film plays. The tests open the screen through the
 * fixture, wait until the record shows the subtitle or the error, then call the screen or send
 * mouse events and compare the current sentence. Answers arrive through the event loop, so they
 * are awaited with waitUntil, while the effect of a direct call is checked at once. Where a film's
 * position is needed, onChangeVideoPosition supplies it. The failure tests read the captured
 * dialogs and the router's stack to see which page is left.
 */
#include "presentation/player/player_screen_fixture.h"

#include "page/video_play/wake_lock.h"

#include <QQuickWindow>

// The catalogue player's screen without a film: the server's subtitle over
// loopback, refused film addresses, the delay, and the pointer on the lines.
using playertest::PlayerScreenFixture;
using playertest::waitUntil;

namespace {

class PlayerScreenTest : public PlayerScreenFixture {};

TEST_F(PlayerScreenTest, subtitleLoadsUnderItsMessageThenShowsTheFirstSentence)
{
    // Holds the answer back long enough for the loading state to be seen; an instant reply could
    // pass between two looks.
    subtitleDelayMs = 400;
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "<b>Film</b>"}}));
    ASSERT_TRUE(waitUntil([&] { return record().isLoading; }));
    EXPECT_EQ(record().loadingMessage, PlayerViewModel::subtitleLoadingText());
    QQuickItem *message = child("loadingMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), PlayerViewModel::subtitleLoadingText());
    EXPECT_TRUE(child("loadingCircle")->isVisible());

    // isLoading also turns false after a failure, so the subtitle itself is asked for too.
    ASSERT_TRUE(waitUntil([&] { return !record().isLoading && record().hasSubtitle(); }));
    EXPECT_EQ(record().loadingMessage, QString());
    EXPECT_FALSE(child("loadingColumn")->isVisible());
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
    EXPECT_EQ(stack.server.requestsTo("/api/cinema/subtitle/getdetails").first().query.queryItemValue("id"), "7");
    // No film: the file button shows, and the title is plain text.
    EXPECT_TRUE(child("selectFileButton")->isVisible());
    EXPECT_EQ(child("movieTitle")->property("text").toString(), QStringLiteral("<b>Film</b>"));
    EXPECT_EQ(child("movieTitle")->property("textFormat").toInt(), 0 /* PlainText */);
    EXPECT_TRUE(dialogs.states.isEmpty());
    EXPECT_FALSE(screen->videoState()->player()) << "no player without a film";

    // Without a film the steps move the sentence by its start; the end is told.
    screen->goNextSubtitle();
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
    // The first of these two calls reaches the third sentence. The second finds none after it: the
    // sentence stays and the log message says so.
    screen->goNextSubtitle();
    screen->goNextSubtitle();
    EXPECT_EQ(currentText(), QStringLiteral("Third one"));
    EXPECT_EQ(screen->logMessage(), QStringLiteral("The End"));
    screen->goPrevSubtitle();
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
    // Repeat needs a film.
    screen->repeat();
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));

    // The English line shows a sentence only; the empty one (between two
    // sentences, after the last) draws no box.
    QQuickItem *english = child("englishLine");
    ASSERT_TRUE(english);
    EXPECT_TRUE(english->isVisible());
    // With no delay, 3500 lies between the end at 3000 and the start at 4000, and 20000 is past
    // the last end at 9000.
    for (const qint64 at : {3500, 20000}) {
        screen->onChangeVideoPosition(at);
        EXPECT_TRUE(record().currentSentence.isEmptySentence()) << at;
        EXPECT_FALSE(english->isVisible()) << at;
    }
    // 4500 is inside 4000 to 6000: the line comes back after being hidden.
    screen->onChangeVideoPosition(4500);
    EXPECT_TRUE(english->isVisible());
}

TEST_F(PlayerScreenTest, failedSubtitleDialogLeavesOnlyThePlayer)
{
    subtitleFails = true;
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}}));
    // Both are awaited, so the checks below don't depend on whether the dialog or the end of
    // loading comes first.
    ASSERT_TRUE(waitUntil([&] { return dialogs.states.size() == 1 && !record().isLoading; }));
    ArtDialogState *dialog = dialogs.states.first();
    EXPECT_EQ(dialog->text(), PlayerViewModel::subtitleErrorText());
    EXPECT_EQ(dialog->title(), QStringLiteral("خطا!"));
    EXPECT_FALSE(record().hasSubtitle());
    EXPECT_EQ(record().loadingMessage, QString());
    // The dialog by itself moves nothing; the player's page is popped only once it is confirmed.
    EXPECT_TRUE(router->location().startsWith(QStringLiteral("/player")));
    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return router->stack().size() == 1; }));
    EXPECT_EQ(router->location(), QStringLiteral("/cinema"));
}

TEST_F(PlayerScreenTest, answerAfterThePlayerClosedChangesNothing)
{
    subtitleFails = true;
    subtitleDelayMs = 800;
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}}));
    // The request has to be at the server before the screen goes, or there would be no late answer
    // to test.
    ASSERT_TRUE(waitUntil([&] { return stack.server.countOf("/api/cinema/subtitle/getdetails") == 1; }));
    leave();
    ASSERT_EQ(router->location(), QStringLiteral("/cinema"));
    // Past the held answer: no dialog, and the page under the player stays.
    QDeadlineTimer past(2500);
    // The result is not needed: this just keeps the event loop running for 2500 ms, well past the
    // 800 ms reply. The 4000 ms limit is longer, so the timer ends the wait.
    waitUntil([&] { return past.hasExpired(); }, 4000);
    EXPECT_TRUE(dialogs.states.isEmpty());
    EXPECT_EQ(router->location(), QStringLiteral("/cinema"));
    // One page is left: a second pop by the late failure would have taken the page under the
    // player.
    EXPECT_EQ(router->stack().size(), 1);
}

TEST_F(PlayerScreenTest, dialogClosedAfterLeavingPopsNothing)
{
    subtitleFails = true;
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}}));
    ASSERT_TRUE(waitUntil([&] { return dialogs.states.size() == 1; }));
    leave();
    // The captured dialog outlives the screen that opened it. The details page is now on top, so a
    // pop from here would remove the wrong page.
    dialogs.states.first()->confirm();
    QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), QStringLiteral("/cinema"));
    EXPECT_EQ(router->stack().size(), 1);
}

struct RefusedCase
{
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    const char *videoUrl;
};

class RefusedAddress : public PlayerScreenFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedAddress, isReportedBeforeAnyPlayerIsMade)
{
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"},
                      {"videoUrl", QString::fromUtf8(GetParam().videoUrl)}}));
    VideoPlayerWidgetState *video = screen->videoState();
    ASSERT_TRUE(video);
    bool playerMade = false;
    // Catches a player that is made and dropped again during the wait, which a look at player()
    // afterwards would miss.
    QObject::connect(video, &VideoPlayerWidgetState::playerChanged, video, [&] { playerMade = true; });
    ASSERT_TRUE(waitUntil([&] { return record().loadingMessage == PlayerScreenState::videoErrorText(); }));
    EXPECT_FALSE(record().isLoading);
    EXPECT_FALSE(child("loadingCircle")->isVisible()) << "no spinner under the error";
    EXPECT_TRUE(child("loadingMessage")->isVisible());
    EXPECT_FALSE(playerMade);
    EXPECT_FALSE(video->player());
    // The screen goes on as without a film.
    EXPECT_FALSE(screen->hasVideoUrl());
    EXPECT_TRUE(child("selectFileButton")->isVisible());
    // Refusing the film doesn't cost the subtitle: both came in the same route, and the first
    // sentence still shows.
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
}

// Local files in three spellings, then edl, fd and memory, which are mpv's own protocols and not
// web addresses.
INSTANTIATE_TEST_SUITE_P(PlayerScreen, RefusedAddress,
                         ::testing::Values(RefusedCase{"path", "/etc/passwd"}, RefusedCase{"fileUrl", "file:///x"},
                                           RefusedCase{"driveLetter", "C:\\a.mp4"}, RefusedCase{"edl", "edl://x"},
                                           RefusedCase{"fd", "fd://0"}, RefusedCase{"memory", "memory://x"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Unlike a refused address, an empty one leaves no error message behind.
TEST_F(PlayerScreenTest, emptyVideoUrlMeansNoFilm)
{
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}, {"videoUrl", ""}}));
    ASSERT_TRUE(waitUntil([&] { return record().hasSubtitle() && !record().isLoading; }));
    EXPECT_EQ(record().loadingMessage, QString());
    EXPECT_FALSE(screen->hasVideoUrl());
    EXPECT_TRUE(child("selectFileButton")->isVisible());
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
}

// The subtitle is read at the film's position minus the delay, and a step is 500 ms. The position
// is reported once, at 4300, so each change of sentence comes from the delay alone.
TEST_F(PlayerScreenTest, delayStepsMoveTheSentenceAtOnce)
{
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}}));
    ASSERT_TRUE(waitUntil([&] { return record().hasSubtitle(); }));
    // As the film would report it: 4300 ms is in the second sentence.
    screen->onChangeVideoPosition(4300);
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
    screen->changeSubtitleDelay(true); // reads at 3800: between cues
    EXPECT_EQ(record().subtitleDelayMilis, 500);
    EXPECT_TRUE(record().currentSentence.isEmptySentence());
    screen->changeSubtitleDelay(true);
    screen->changeSubtitleDelay(true); // reads at 2800
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
    // Four steps down from 1500 pass zero and end at -500, so the reading moves to 4300 + 500 =
    // 4800, inside the second sentence.
    screen->changeSubtitleDelay(false);
    screen->changeSubtitleDelay(false);
    screen->changeSubtitleDelay(false);
    screen->changeSubtitleDelay(false); // -500: reads at 4800
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
}

TEST_F(PlayerScreenTest, displayModeKeepsTheLastRatioOfAZeroSizedArea)
{
    ASSERT_TRUE(open({{"movieTitle", "Film"}}));
    // The ratio is taken from the laid out area, so the screen needs a size first.
    ASSERT_TRUE(waitUntil([&] { return screen->width() > 0; }));
    screen->toggleDisplayMode();
    EXPECT_EQ(screen->videoDisplayMode(), QStringLiteral("stretched"));
    EXPECT_NEAR(screen->displayVideoAspectRatio(), 960.0 / 540.0, 0.01);
    EXPECT_NEAR(screen->videoState()->aspectRatio(), 960.0 / 540.0, 0.01);
    // The view sizes its root object, so both are set to zero; otherwise the view could give the
    // screen its size back.
    screen->setSize(QSizeF(0, 0));
    view.resize(0, 0);
    screen->initDisplayVideoAspectRatio();
    // A zero height gives no ratio to divide by, so the earlier 960 / 540, about 1.78, is kept.
    EXPECT_NEAR(screen->displayVideoAspectRatio(), 960.0 / 540.0, 0.01);
    screen->toggleDisplayMode();
    EXPECT_EQ(screen->videoDisplayMode(), QStringLiteral("video_ratio"));
    // Back in the film's own ratio, and with no film to take it from, the value is 1.
    EXPECT_DOUBLE_EQ(screen->displayVideoAspectRatio(), 1.0);
}

TEST_F(PlayerScreenTest, swipeThresholdIsStrict)
{
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}}));
    ASSERT_TRUE(waitUntil([&] { return record().hasSubtitle(); }));
    // Starts from the middle sentence, so a wrong step in either direction would show.
    screen->goNextSubtitle();
    ASSERT_EQ(currentText(), QStringLiteral("Second sentence here"));
    for (double v : {8.0, -8.0, 0.0})
        screen->onSwipe(v);
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
    // Negative is leftward and goes forward, positive goes back. Exactly 8 either way does
    // nothing; 8.5 steps.
    screen->onSwipe(-8.5);
    EXPECT_EQ(currentText(), QStringLiteral("Third one"));
    screen->onSwipe(8.5);
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
}

TEST_F(PlayerScreenTest, dragAcrossEnglishWordsSelectsAndAFastDragElsewhereSteps)
{
    ASSERT_TRUE(open({{"subtitleId", "7"}, {"movieTitle", "Film"}}));
    ASSERT_TRUE(waitUntil([&] { return record().hasSubtitle() && !record().isLoading; }));
    QQuickItem *line = child("englishLine");
    ASSERT_TRUE(line);
    auto word = [&](int index) {
        QVariant item;
        // A function written in QML takes and returns QVariant when called this way. The item is
        // looked up on each call, not kept.
        QMetaObject::invokeMethod(line, "wordItem", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, index));
        return item.value<QQuickItem *>();
    };
    // A word can exist before it is laid out; without a width its centre would be wrong.
    ASSERT_TRUE(waitUntil([&] { return word(0) && word(2) && word(2)->width() > 0; }));
    auto centre = [&](int index) {
        QQuickItem *item = word(index);
        // Scene coordinates are the window's own, which is what mouse expects.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    };
    // A quick drag over three words: a selection, and the sentence stays.
    const QPointF a = centre(0);
    const QPointF c = centre(2);
    mouse(QEvent::MouseButtonPress, a);
    // Six even moves, the last landing on the third word, so the pointer travels over the line
    // instead of jumping.
    for (int i = 1; i <= 6; ++i)
        mouse(QEvent::MouseMove, a + (c - a) * (i / 6.0));
    mouse(QEvent::MouseButtonRelease, c);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentText(), QStringLiteral("Hello brave new world"));
    EXPECT_EQ(screen->englishSelection().trimmed(), QStringLiteral("Hello brave new"));

    // A quick leftward drag over the picture steps to the next sentence.
    const QPointF from(screen->width() * 0.7, screen->height() * 0.35);
    mouse(QEvent::MouseButtonPress, from);
    // Sent back to back, 40 pixels each and 240 in all, so the drag is fast enough to count as a
    // swipe.
    for (int i = 1; i <= 6; ++i)
        mouse(QEvent::MouseMove, from - QPointF(40.0 * i, 0));
    mouse(QEvent::MouseButtonRelease, from - QPointF(240, 0));
    EXPECT_EQ(currentText(), QStringLiteral("Second sentence here"));
}

} // namespace

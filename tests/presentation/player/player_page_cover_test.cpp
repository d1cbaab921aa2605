// What becomes of a player page's film when another page comes over it or the
// page goes: both players as the router's pages in a window, the dashboard's
// and the root's, as the program holds them (a page stays loaded while it is
// in the stack), on real libmpv under Xvfb with a clip made by ffmpeg; the
// catalogue's film comes over loopback.
#include "presentation/player/player_screen_fixture.h"
#include "presentation/video/video_test_support.h"
#include "support/media_server.h"

#include "page/video_play/video_play_screen_state.h"
#include "widget/player/mpv_player.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using playertest::PlayerScreenFixture;
using playertest::waitUntil;

namespace {

// Plays a film on the page on top of the router's stack, changes the stack and checks what became
// of page and player. Each CoverCase gives the film's source, the stack change and the expected
// outcome, and one parameterized test runs them all. Page and player are watched through
// QPointers, which turn null when their objects are destroyed: Paused means both remain and the
// film stands still, Stopped means both are gone. The local film is the clip's file; the catalogue
// film is the same clip from the MediaServer.
enum class Film { Local, Catalogue };
enum class Outcome { Paused, Stopped };

struct CoverCase
{
    // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char *name;
    Film film;
    // What happens to the stack once the film plays on the page on top.
    std::function<void(AppRouter &, const QString &cataloguePage)> action;
    Outcome outcome;
};
// GoogleTest finds this by argument type and prints the case's name in messages; otherwise it
// would dump the struct's bytes.
void PrintTo(const CoverCase &c, std::ostream *os) { *os << c.name; }

class PlayerPageCover : public PlayerScreenFixture, public ::testing::WithParamInterface<CoverCase>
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
        ASSERT_TRUE(media->start());
        // A page of neither player under the films.
        router->go(QStringLiteral("/404"));
        ASSERT_TRUE(dir.isValid());
        QFile host(dir.filePath(QStringLiteral("Host.qml")));
        ASSERT_TRUE(host.open(QIODevice::WriteOnly));
        // Both hosts fill the same area, and the later sibling lies over the earlier one.
        host.write("import QtQuick\nimport Vesk\nItem {\n"
                   "    PageHost { anchors.fill: parent; shellPages: true }\n"
                   "    PageHost { anchors.fill: parent; shellPages: false }\n}\n");
        // Closing writes out the buffered text before the view reads the file.
        host.close();
        view.setSource(QUrl::fromLocalFile(host.fileName()));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
    }

    void TearDown() override
    {
        // The pages go while the container they were made from is still there.
        view.setSource(QUrl());
        // Objects released with deleteLater() go only when this event is delivered, so it is sent
        // here, ahead of the base class's TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PlayerScreenFixture::TearDown();
    }

    // The page of that type made for the page on top of the stack.
    template <class Page>
    Page *pageOnTop()
    {
        // A depth-first search; it is a std::function because a lambda cannot call itself by name.
        // Type alone is not enough, as covered pages stay loaded, so the route key must match the
        // top of the stack too.
        std::function<Page *(QQuickItem *)> find = [&](QQuickItem *item) -> Page * {
            if (auto *page = qobject_cast<Page *>(item); page && page->routeKey() == router->topKey())
                return page;
            for (QQuickItem *child : item->childItems())
                if (Page *page = find(child))
                    return page;
            return nullptr;
        };
        Page *found = nullptr;
        // The result is not needed: on a timeout found is still null, which the callers assert on.
        waitUntil([&] { return (found = find(view.rootObject())) != nullptr; });
        return found;
    }

    // Waits until the film stands still: paused, and its position the same a while later.
    static bool standsStill(MpvPlayer *player)
    {
        if (!waitUntil([&] { return player && !player->isPlaying(); }, 5000))
            return false;
        // Two samples about 700 ms apart must differ by less than 100: from 1200, a second reading
        // of 1290 passes and 1300 does not. This catches a film that reports a pause but runs on.
        const qint64 at = player->position();
        QElapsedTimer t;
        t.start();
        waitUntil([&] { return t.elapsed() > 700; }, 2000);
        return player && !player->isPlaying() && std::abs(player->position() - at) < 100;
    }

    QString catalogueFilm() const
    {
        return playerLocation({{"movieTitle", "Film"}, {"videoUrl", media->url()}});
    }

    QTemporaryDir dir;
    QString clip;
    // Lives until the fixture is destroyed, after TearDown, so the server is still there while the
    // pages go.
    std::unique_ptr<MediaServer> media;
};

TEST_P(PlayerPageCover, coveredPausesAndGoneStops)
{
    const CoverCase &c = GetParam();
    QPointer<ScreenState> page;
    QPointer<MpvPlayer> player;
    if (c.film == Film::Local) {
        router->push(QStringLiteral("/videoPlay"));
        auto *local = pageOnTop<VideoPlayScreenState>();
        ASSERT_TRUE(local);
        local->initializeVideoPlayer(clip);
        // A position past 300 shows that the film really runs; the player itself may not exist on
        // the first tries.
        ASSERT_TRUE(waitUntil([&] { return local->player() && local->player()->position() > 300; }, 30000));
        page = local;
        player = local->player();
    } else {
        router->push(catalogueFilm());
        auto *catalogue = pageOnTop<PlayerScreenState>();
        ASSERT_TRUE(catalogue);
        // The video state and its player may each still be null while the page opens, so both are
        // checked on every try.
        ASSERT_TRUE(waitUntil([&] {
            return catalogue->videoState() && catalogue->videoState()->player()
                   && catalogue->videoState()->player()->position() > 300;
        }, 30000));
        page = catalogue;
        player = catalogue->videoState()->player();
    }
    // Without this a film that had already stopped would pass the Paused cases.
    ASSERT_TRUE(player->isPlaying());

    // The second argument is a catalogue player page with an empty title and no video URL; only
    // localCoveredByTheCataloguePlayer uses it.
    c.action(*router, playerLocation({{"movieTitle", ""}}));
    if (c.outcome == Outcome::Paused) {
        ASSERT_TRUE(page) << "the covered page is kept";
        ASSERT_TRUE(player) << "with its film";
        EXPECT_TRUE(standsStill(player)) << "the film plays on at " << player->position();
        // The page is of one of the two types, so one of these casts succeeds, and the page's own
        // playing state must agree with the player's.
        if (auto *catalogue = qobject_cast<PlayerScreenState *>(page.data()))
            EXPECT_FALSE(catalogue->isPlaying());
        if (auto *local = qobject_cast<VideoPlayScreenState *>(page.data()))
            EXPECT_FALSE(local->isPlaying());
    } else {
        // Removal may take a few turns of the event loop, so the test waits for both pointers to
        // turn null.
        EXPECT_TRUE(waitUntil([&] { return !page && !player; }, 10000)) << "the page or its film is still there";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlayerPages, PlayerPageCover,
    ::testing::Values(
        CoverCase{"localCoveredByAnotherPage", Film::Local,
                  [](AppRouter &r, const QString &) { r.push(QStringLiteral("/404")); }, Outcome::Paused},
        CoverCase{"localCoveredByTheCataloguePlayer", Film::Local,
                  [](AppRouter &r, const QString &player) { r.push(player); }, Outcome::Paused},
        CoverCase{"localOnTopAgainStaysPaused", Film::Local,
                  [](AppRouter &r, const QString &) {
                      r.push(QStringLiteral("/404"));
                      // The condition never holds, so this is a plain wait of 300 ms that leaves
                      // the page covered for a while before the pop uncovers it.
                      waitUntil([] { return false; }, 300);
                      r.pop();
                  },
                  Outcome::Paused},
        CoverCase{"localReplacedByAnotherPage", Film::Local,
                  [](AppRouter &r, const QString &) { r.replace(QStringLiteral("/404")); }, Outcome::Stopped},
        CoverCase{"localLeftForAnotherStack", Film::Local,
                  [](AppRouter &r, const QString &) { r.go(QStringLiteral("/404")); }, Outcome::Stopped},
        CoverCase{"catalogueCoveredByTheLocalPlayer", Film::Catalogue,
                  [](AppRouter &r, const QString &) { r.push(QStringLiteral("/videoPlay")); }, Outcome::Paused},
        CoverCase{"catalogueCoveredByAnotherPage", Film::Catalogue,
                  [](AppRouter &r, const QString &) { r.push(QStringLiteral("/404")); }, Outcome::Paused},
        CoverCase{"catalogueClosed", Film::Catalogue, [](AppRouter &r, const QString &) { r.pop(); },
                  Outcome::Stopped}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// The catalogue pages in the real root view under a real display, on the
// loopback fake servers: posters come from the test server as the image host.

#include <QQmlEngine> // before the registration macros of the headers below

#include "cinema_test_support.h"

#include "app/di/view_model_factory_impl.h"
#include "core/config/app_config.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/navigation/route_table.h"
#include "core/util/localization.h"
#include "presentation/base/global_provider.h"
#include "presentation/base/screen_state.h"
#include "widget/common/dialog/dialog_presenter.h"
#include "support/quick_items.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace cinema_test;

namespace {

// Encodes a 20 by 30 red picture in memory, so the poster route serves bytes that Qt can really
// decode and an image item can reach its ready status without any file on disk.
QByteArray png()
{
    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Gives each test its own servers, router and locator registrations. SetUp() prepares them without
// a window; a test then registers the API routes it needs and calls open(), which builds the real
// root view. The routes come first because the home page asks for its rows while it loads.
class CinemaPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &l10n = Localization::instance();
        // Localization is one object for the whole process, so the translations are loaded by the
        // first test only; later tests just set the locale again.
        if (!l10n.isLoaded()) {
            ASSERT_TRUE(waitFor(l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"),
                                          QStringLiteral("en_US"), [](const QString &) { return QtFuture::makeReadyFuture(); })));
        }
        // Runs even when the translations are already loaded, so a locale left behind by another
        // test cannot change the texts here.
        ASSERT_TRUE(waitFor(l10n.setLocale(QStringLiteral("en_US"))));

        // Must exist before a page asks for its view model: the factory registered below captures
        // the fixture and reads s at that moment.
        s = std::make_unique<CinemaStack>();
        // The poster path alone picks the outcome: a path ending in missing.png answers 404, and
        // each other path under /img/ answers the PNG.
        s->server.on("GET", "/img/*", [](const FakeRequest &r) {
            if (r.path.endsWith("missing.png"))
                return FakeReply::withStatus(404);
            FakeReply reply;
            reply.body = png();
            reply.contentType = "image/png";
            return reply;
        });
        auto &c = ServiceLocator::instance();
        // The locator is shared by the whole process, so registrations from an earlier test are
        // dropped before new ones are made.
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        c.registerSingleton<AppConfig>(std::make_shared<TestConfig>());
        // Each call makes a new view model, but all of them work over the repositories and the
        // action recorder in s, where the test can read what the pages did.
        c.registerFactory<CinemaViewModel>([this](ServiceLocator &) {
            return std::make_shared<CinemaViewModel>(s->cinema, s->makhzan, s->analytics, s->server.baseUrl());
        });
        // The root view's own dialog host replaces the recorder.
        ArtSweetAlert::clearPresenter(&s->dialogs);
    }

    // The order matters. QML objects have to go before their engine, the locator's factory refers
    // to s, and the servers and repositories in s go last, when no page can use them any more.
    void TearDown() override
    {
        window.reset();
        engine.reset();
        ServiceLocator::instance().reset();
        s.reset();
    }

    // Shows the root view at a location and returns once its top page is loaded. It returns void
    // because the ASSERT macros leave a function without a value.
    void open(const QString &location, QSize size = {900, 680})
    {
        // Set before the root view is created, so the first page it builds is already the wanted
        // one.
        router->go(location);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Vesk/MyApp.qml")));
        // The window takes over the created root object, which outlives the local component. If
        // creation fails or the root is not a QQuickWindow the cast gives null, and the next line
        // prints the component's errors.
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(size);
        window->show();
        // Mouse clicks and scene positions are only meaningful once the window is on screen.
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }, 5000));
        // An exposed window may still have an empty page loader, so the page itself is awaited
        // separately and with a longer limit.
        ASSERT_TRUE(waitUntil([&] { return topPage() != nullptr; }, 15000));
    }

    // Pages sit in loaders named after their router key, so a key of 3 is looked up as "page3".
    // Going by the key tells the top page from those kept alive below it. The result is null until
    // the loader has its item.
    QQuickItem *topPage()
    {
        const QString name = QStringLiteral("page%1").arg(router->topKey());
        for (auto *loader : itemsNamed(window->contentItem(), name))
            if (auto *item = loader->property("item").value<QQuickItem *>())
                return item;
        return nullptr;
    }
    // Looks once, without waiting, and returns the first match or null, even if the item is
    // hidden. That suits checks for absence; pass a parent when several rows or panels hold items
    // of the same name.
    QQuickItem *named(const QString &name, QQuickItem *in = nullptr)
    {
        return itemsNamed(in ? in : window->contentItem(), name).value(0);
    }
    // Looks the item up again on each poll, because QML may create it, or replace it, after the
    // page has loaded. An item counts as ready when it is visible and has been given a width.
    QQuickItem *waitNamed(const QString &name, QQuickItem *in = nullptr)
    {
        QQuickItem *found = nullptr;
        waitUntil([&] {
            found = named(name, in);
            return found && found->isVisible() && found->width() > 0;
        });
        return found;
    }
    // Sends a real mouse click to the item's centre through the window, so an item covered by
    // another one would not receive it. For an item of 40 by 20 the local point is (20, 10), then
    // mapped to the scene.
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, p.toPoint());
    }
    // Null while the top page is still loading or when its view model is of another type, so tests
    // poll this after a navigation before they read the record.
    CinemaViewModel *pageViewModel()
    {
        auto *screen = qobject_cast<ScreenState *>(topPage());
        return screen ? qobject_cast<CinemaViewModel *>(screen->viewModel()) : nullptr;
    }

    std::unique_ptr<CinemaStack> s;
    // The same router object is registered in the locator, so the test can drive and read the
    // navigation that the pages use.
    std::shared_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

// Returns the post with another poster path. toObject() gives a copy, so the changed object has to
// be written back under "m"; its other entries are kept.
QJsonObject withPoster(QJsonObject p, const QString &path)
{
    QJsonObject m = p.value("m").toObject();
    m["p"] = QJsonObject{{"m", path}};
    p["m"] = m;
    return p;
}

} // namespace

TEST_F(CinemaPages, HomeRowsInOrderAndTitlesOpenTheirCategoryEveryTime)
{
    // Only two of the lists are sent, so the test can check both the order of the rows and that a
    // list without posts gets no row.
    s->server.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"t", QJsonArray{withPoster(post(30), "/img/missing.png")}},
                                               {"s", QJsonArray{withPoster(post(20), "/img/ok.png")}}});
    });
    open(QStringLiteral("/cinema"));
    QQuickItem *series = waitNamed(QStringLiteral("cinemaRow_series"));
    QQuickItem *stories = waitNamed(QStringLiteral("cinemaRow_stories"));
    QQuickItem *search = waitNamed(QStringLiteral("cinemaSearchInput"));
    ASSERT_TRUE(series && stories && search);
    // Checked after the other rows are visible; before that, a missing movies row would prove
    // nothing.
    EXPECT_FALSE(named(QStringLiteral("cinemaRow_movies")));
    // Scene coordinates make the three positions comparable whatever the items' parents are.
    EXPECT_LT(search->mapToScene({0, 0}).y(), series->mapToScene({0, 0}).y());
    EXPECT_LT(series->mapToScene({0, 0}).y(), stories->mapToScene({0, 0}).y());

    // The served poster loads; the missing one shows the error icon.
    QQuickItem *seriesImage = waitNamed(QStringLiteral("networkImage"), series);
    ASSERT_TRUE(seriesImage);
    EXPECT_TRUE(waitUntil([&] { return seriesImage->property("status").toInt() == 1; })) << "Image.Ready";
    QQuickItem *storyError = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        // Looked up on every poll, as the icon may not exist when the wait begins. Its active
        // property tells whether the error is shown.
        storyError = named(QStringLiteral("imageErrorIcon"), stories);
        return storyError && storyError->property("active").toBool();
    }));
    EXPECT_FALSE(named(QStringLiteral("imageErrorIcon"), series)->property("active").toBool());

    // The second round picks the same category again, so the record does not change. Navigation
    // that reacted only to a changed record would pass the first round and fail the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(named(QStringLiteral("categoryTitleButton"), named(QStringLiteral("cinemaRowTitle_series"))));
        ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/cinema/cinema_category"); }));
        // The location changes before the new page's loader is filled, so the view model is
        // awaited on its own.
        ASSERT_TRUE(waitUntil([&] { return pageViewModel() != nullptr; }));
        EXPECT_EQ(pageViewModel()->value().selectedCategory, EpisodeContentType::Series);
        router->pop();
        ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/cinema"); }));
        ASSERT_TRUE(waitNamed(QStringLiteral("cinemaRow_series")));
    }
    EXPECT_EQ(s->server.countOf("/api/cinema/post/GetRecent"), 1) << "returning shows the same record";
}

// The home keeps its vertical and its rows' horizontal positions while a
// card, a category or a search is visited: the selection published on the way
// out must not rebuild the rows.
TEST_F(CinemaPages, TheHomeKeepsWhereTheLearnerWasAcrossAVisit)
{
    // Five rows of twelve cards overflow a 900 by 680 window both ways, which makes the scroll
    // positions used below reachable. Each row has its own range of ids.
    s->server.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"m", posts(100, 12)}, {"s", posts(200, 12)}, {"u", posts(300, 12)},
                                               {"t", posts(400, 12)}, {"d", posts(500, 12)}});
    });
    // Serves the search page visited below; the next route serves the category page.
    s->server.on("GET", "/api/cinema/post/search", [](const FakeRequest &) { return FakeReply::envelope(posts(600, 3)); });
    s->server.on("GET", "/api/cinema/post/pagedsearch", [](const FakeRequest &) { return FakeReply::envelope(posts(700, 3)); });
    open(QStringLiteral("/cinema"));
    QQuickItem *list = waitNamed(QStringLiteral("cinemaHomeList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitNamed(QStringLiteral("cinemaRow_movies")));
    // All five rows have to be in the list before it is scrolled, or its height could still be
    // changing.
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 5; }));

    // One way of leaving the home: how to do it, starting from the scrolled music row, and the
    // location it must lead to.
    struct Visit
    {
        const char *name;
        QString location;
        std::function<void(QQuickItem *row)> open;
    };
    const Visit visits[] = {
        {"a card", QStringLiteral("/cinema/cinema_detailes"),
         [&](QQuickItem *row) {
             // A card in view: the row's first ones lie scrolled off to the side.
             QQuickItem *cards = named(QStringLiteral("categoryItems"), row);
             // This is the view's own box in the scene, not its whole content. A title whose
             // centre lies outside it would take the click to something beside the row.
             const QRectF shown = cards->mapRectToScene(QRectF(0, 0, cards->width(), cards->height()));
             for (QQuickItem *title : itemsNamed(cards, QStringLiteral("cardTitleText")))
                 if (shown.contains(title->mapToScene(QPointF(title->width() / 2, title->height() / 2)))) {
                     click(title);
                     return;
                 }
             ADD_FAILURE() << "no card in view";
         }},
        {"a category", QStringLiteral("/cinema/cinema_category"),
         [&](QQuickItem *row) { click(named(QStringLiteral("categoryMoreButton"), row)); }},
        {"a search", QStringLiteral("/cinema/cinema_search"),
         [&](QQuickItem *) {
             // Called by name on the home's view model, so no typing is needed; the row plays no
             // part in this visit.
             QMetaObject::invokeMethod(pageViewModel(), "openSearch", Q_ARG(QString, QStringLiteral("heat")));
         }},
    };
    for (const Visit &v : visits) {
        SCOPED_TRACE(v.name);
        // Down to the music row, and that row scrolled sideways.
        list->setProperty("contentY", 500);
        QQuickItem *row = named(QStringLiteral("cinemaRow_musics"));
        ASSERT_TRUE(row);
        QQuickItem *cards = named(QStringLiteral("categoryItems"), row);
        ASSERT_TRUE(cards);
        cards->setProperty("contentX", 640);
        ASSERT_TRUE(waitUntil([&] { return cards->property("contentX").toReal() == 640; }));
        // Read back rather than taken as 500, since the list may settle elsewhere. The check that
        // follows makes sure it is far enough from the top for the later comparison to mean
        // something.
        const qreal y = list->property("contentY").toReal();
        ASSERT_GT(y, 300);

        v.open(row);
        ASSERT_TRUE(waitUntil([&] { return router->location() == v.location; })) << router->location().toStdString();
        ASSERT_TRUE(waitUntil([&] { return pageViewModel() != nullptr; }));
        router->pop();
        // The list found before the visit is used again here, so the home page must have stayed
        // alive beneath the visited one.
        ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/cinema") && list->isVisible(); }));
        EXPECT_EQ(list->property("contentY").toReal(), y);
        // The row is looked up afresh by name. Had the rows been rebuilt, this would find the new
        // one at its starting position and fail.
        EXPECT_EQ(named(QStringLiteral("categoryItems"), named(QStringLiteral("cinemaRow_musics")))->property("contentX").toReal(),
                  640);
    }
    // Three visits and returns, yet one request: coming back does not load the home again.
    EXPECT_EQ(s->server.countOf("/api/cinema/post/GetRecent"), 1);
}

// The grids take their columns from the window's width divided by 220, not
// from the page beside the menu; below 220 one column.
TEST_F(CinemaPages, GridColumnsFollowTheWindowWidth)
{
    s->server.on("GET", "/api/cinema/post/search", [](const FakeRequest &) { return FakeReply::envelope(posts(600, 3)); });
    s->server.on("GET", "/api/cinema/post/pagedsearch", [](const FakeRequest &) { return FakeReply::envelope(posts(700, 3)); });
    struct Case
    {
        int width;
        int columns;
    };
    // 700 / 220 is 3.18, so three columns, and 900 / 220 is 4.09, so four. 880 is exactly four
    // times 220: taking even one pixel off for the menu would give three.
    const Case cases[] = {{150, 1}, {700, 3}, {880, 4}, {900, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        open(QStringLiteral("/cinema"), {c.width, 680});
        // The root window's own minimum is the platform's to keep; a narrower
        // window is asked for here all the same.
        window->setMinimumSize({0, 0});
        // Asked for again because the resize in open() was still held to the window's own minimum.
        window->resize(c.width, 680);
        ASSERT_TRUE(waitUntil([&] { return window->width() == c.width; }, 3000));
        router->push(QStringLiteral("/cinema/cinema_category"), QVariant::fromValue(CinemaData{}));
        QQuickItem *category = waitNamed(QStringLiteral("categoryGrid"));
        ASSERT_TRUE(category);
        EXPECT_EQ(category->property("columns").toInt(), c.columns) << "category page";
        // Takes the category page off first, so the search page is also opened from the home.
        router->pop();
        CinemaData seed;
        // The search page receives its text through the record passed with the route.
        seed.searchedText = QStringLiteral("heat");
        router->push(QStringLiteral("/cinema/cinema_search"), QVariant::fromValue(seed));
        QQuickItem *search = waitNamed(QStringLiteral("searchGrid"));
        ASSERT_TRUE(search);
        EXPECT_EQ(search->property("columns").toInt(), c.columns) << "search page";
        // The next open() replaces the engine before the window, so both are released here in the
        // order QML needs, window first.
        window.reset();
        engine.reset();
    }
}

TEST_F(CinemaPages, AShortSearchOpensNothing)
{
    open(QStringLiteral("/cinema"));
    QQuickItem *field = waitNamed(QStringLiteral("searchField"));
    ASSERT_TRUE(field);
    // Gives the field the keyboard focus, without which the key presses would not reach it.
    click(field);
    QTest::keyClick(window.get(), Qt::Key_A);
    QTest::keyClick(window.get(), Qt::Key_B);
    QTest::keyClick(window.get(), Qt::Key_Return);
    // Both ways to submit are tried with the same two letters: the Return key above and the button
    // here.
    click(named(QStringLiteral("searchButton")));
    // Lets a queued navigation run, so that the unchanged location below is a real result and not
    // just an early look.
    QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), QStringLiteral("/cinema"));
    // Catches a search that was sent without opening a page.
    EXPECT_EQ(s->server.countOf("/api/cinema/post/search"), 0);
}

// The title holds an image tag that points at the fake server. If the card read the title as rich
// text, it would request that image and the server would count it.
TEST_F(CinemaPages, ServerTitlesShowAsText)
{
    // The path follows %1 directly, which relies on the base URL ending in a slash.
    const QString evil = QStringLiteral("<img src=\"%1img/evil.png\"> Heat").arg(s->server.baseUrl());
    s->server.on("GET", "/api/cinema/post/search", [&](const FakeRequest &) {
        return FakeReply::envelope(QJsonArray{withPoster(post(1, evil, 1995), "/img/ok.png")});
    });
    CinemaData seed;
    seed.searchedText = QStringLiteral("heat");
    router->go(QStringLiteral("/cinema"));
    open(QStringLiteral("/cinema"));
    router->push(QStringLiteral("/cinema/cinema_search"), QVariant::fromValue(seed));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/cinema/cinema_search"); }));
    QQuickItem *grid = waitNamed(QStringLiteral("searchGrid"));
    ASSERT_TRUE(grid);
    QQuickItem *title = waitNamed(QStringLiteral("cardTitleText"), grid);
    ASSERT_TRUE(title);
    // The card puts a space after the title; the markup itself must arrive unchanged.
    EXPECT_EQ(title->property("text").toString(), evil + QLatin1Char(' '));
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    QQuickItem *image = waitNamed(QStringLiteral("networkImage"), grid);
    // Waiting for the genuine poster gives image requests time to reach the server, so the zero
    // count below carries weight.
    ASSERT_TRUE(waitUntil([&] { return image && image->property("status").toInt() == 1; }));
    EXPECT_EQ(s->server.countOf("/img/evil.png"), 0);
}

TEST_F(CinemaPages, AFirstPageThatFitsTheWindowAsksForTheNext)
{
    // Page 0 brings 30 posts with ids 0 to 29, page 1 brings four with ids 100 to 103. The short
    // second page ends the paging.
    s->server.on("GET", "/api/cinema/post/pagedsearch", [](const FakeRequest &r) {
        const int key = r.query.queryItemValue("page").toInt();
        return FakeReply::envelope(posts(key * 100, key == 0 ? 30 : 4));
    });
    router->go(QStringLiteral("/cinema"));
    // Ten or more columns: the 30 cards fit unscrolled.
    open(QStringLiteral("/cinema"), {2400, 1600});
    CinemaData seed;
    seed.selectedCategory = EpisodeContentType::Demo;
    router->push(QStringLiteral("/cinema/cinema_category"), QVariant::fromValue(seed));
    // 2400 / 220 gives ten columns, so the 30 cards take three rows. The last cards are shown at
    // once, and that alone must bring the second request.
    ASSERT_TRUE(waitUntil([&] { return s->server.countOf("/api/cinema/post/pagedsearch") == 2; }));
    ASSERT_TRUE(waitUntil([&] { return pageViewModel() && pageViewModel()->pagingController()->status()
                                                             == CinemaPagingController::Completed; }));
    // 30 from the first page and 4 from the second.
    EXPECT_EQ(pageViewModel()->pagingController()->items()->rowCount(), 34);
    EXPECT_EQ(s->server.requestsTo("/api/cinema/post/pagedsearch").first().query.queryItemValue("type"),
              QStringLiteral("6"));
}

TEST_F(CinemaPages, AFirstPageLargerThanTheWindowWaitsForScrolling)
{
    s->server.on("GET", "/api/cinema/post/pagedsearch", [](const FakeRequest &r) {
        const int key = r.query.queryItemValue("page").toInt();
        return FakeReply::envelope(posts(key * 100, key == 0 ? 30 : 4));
    });
    open(QStringLiteral("/cinema"), {900, 680});
    router->push(QStringLiteral("/cinema/cinema_category"), QVariant::fromValue(CinemaData{}));
    // Ongoing means that the first page has arrived and more may follow, which is the state in
    // which a needless second request could go out.
    ASSERT_TRUE(waitUntil([&] { return pageViewModel() && pageViewModel()->pagingController()->status()
                                                             == CinemaPagingController::Ongoing; }));
    QQuickItem *grid = waitNamed(QStringLiteral("categoryGrid"));
    ASSERT_TRUE(grid);
    // Compared with the real window width instead of a fixed four, in case the platform gave the
    // window another size.
    EXPECT_EQ(grid->property("columns").toInt(), CinemaViewModel::gridColumns(window->width()));
    // Gives an unwanted second request a chance to start before the count is checked. Four columns
    // put the 30 cards in eight rows, more than the window shows.
    QCoreApplication::processEvents();
    EXPECT_EQ(s->server.countOf("/api/cinema/post/pagedsearch"), 1);
    // Scrolls the grid to its last cards, which is what should ask for page 1.
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    ASSERT_TRUE(waitUntil([&] { return s->server.countOf("/api/cinema/post/pagedsearch") == 2; }));
}

TEST_F(CinemaPages, DetailsSubtitleAndQualityOpenThePlayer)
{
    // Runs a real check against the fake server, which fills s->stored, so the makhzan repository
    // finds its source information when the player is opened.
    s->saveMovieSource();
    CinemaData seed;
    // Subtitle 7 belongs to season 1 and subtitle 8 to season 2, so the page builds two panels.
    seed.selectedItem = mediaPost(post(42, QStringLiteral("The Film"), 2001, 1, 0, 95, 8.1,
                                       QJsonArray{subtitle(7, 1, 1), subtitle(8, 2, 1)}));
    open(QStringLiteral("/cinema"));
    router->push(QStringLiteral("/cinema/cinema_detailes"), QVariant::fromValue(seed));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/cinema/cinema_detailes"); }));
    // Season 1 is open, season 2 closed.
    QQuickItem *first = waitNamed(QStringLiteral("linksPanel_0"));
    ASSERT_TRUE(first);
    QQuickItem *button = waitNamed(QStringLiteral("subtitleButton"), first);
    ASSERT_TRUE(button);
    // The closed panel's body exists but is hidden, so its visibility is tested and not its
    // absence; waiting for it to show would only run out.
    EXPECT_FALSE(named(QStringLiteral("linksBody"), named(QStringLiteral("linksPanel_1")))->isVisible());
    click(button);
    // Searched from the window's content and not inside the panel, because the choice appears in a
    // dialog.
    QQuickItem *quality = waitNamed(QStringLiteral("videoChoice_0"));
    ASSERT_TRUE(quality) << "the choice dialog shows the link buttons";
    EXPECT_EQ(quality->property("text").toString(), QStringLiteral("720p (700MB)"));
    // The dialog grows in: tap once it has settled.
    QQuickItem *card = named(QStringLiteral("artDialog"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return card->scale() > 0.99; }));
    click(quality);
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(QStringLiteral("/player?")); }));
    // Reads the arguments back out of the location, so both the writing and the parsing of the
    // query are checked, including the space in the title.
    const auto args = PlayerRouteArgs::fromQuery(RouteTable::match(router->location()).query);
    // The id of the subtitle in season 1, whose button was clicked.
    EXPECT_EQ(args.subtitleId, 7);
    EXPECT_EQ(args.movieTitle, QStringLiteral("The Film"));
    EXPECT_EQ(args.videoUrl, QStringLiteral("https://cdn.example.org/films/movie-42.mp4"));
    // Comparing the whole list also proves that the view was reported just once.
    EXPECT_EQ(s->actions->names, QStringList{"MovieView:1"});
}

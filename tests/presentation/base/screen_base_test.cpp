/*
 * Checks how view models publish records, how a screen obtains and lets go of its view model, and
 * how links and files turn into pages on the router's stack. The fixture fills the process-wide
 * service container for each test, and screens are built from a line of QML that names a view
 * model type and a route key. That key ties a screen to an entry of the router's stack, so a test
 * moves the router first and builds the screen with the router's top key afterwards. Links and
 * files enter through the shared link source, and their effect is read back from the router, the
 * screen's signals or recorded dialogs.
 */
#include "core/di/service_locator.h"
#include "app/di/view_model_factory_impl.h"
#include "core/navigation/app_link_source.h"
#include "core/navigation/app_router.h"
#include "core/util/dialog_helper.h"
#include "presentation/base/home_view_model.h"
#include "presentation/base/responsive.h"
#include "presentation/base/screen_state.h"
#include "support/child_test.h"
#include "support/scheme_link.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <thread>

namespace {
// The container as the screens see it: the factory, the router and one view model.
class ScreenBase : public ::testing::Test
{
protected:
    // The container outlives a single test, so it is emptied before anything is registered.
    void SetUp() override
    {
        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        // The test and the container share this one router, so a navigation made by a screen shows
        // up in the stack the test reads.
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        // A factory, not a singleton: two screens asking for the same type must get two view
        // models, which a test below compares.
        c.registerFactory<HomeViewModel>([](ServiceLocator &) { return std::make_shared<HomeViewModel>(HomeData{}); });
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    // Runs while the engine and router members still exist. Screens are locals of the test bodies,
    // so they are gone before the container is emptied.
    void TearDown() override { ServiceLocator::instance().reset(); }

    // The caller owns the returned screen. When the QML does not build, a failure is recorded and
    // null comes back, so tests assert the pointer before using it. The default key 0 serves tests
    // that need no route.
    ScreenState *makeScreen(const QString &viewModelType, int routeKey = 0)
    {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import Vesk\nScreen { viewModelType: \"%1\"; routeKey: %2 }")
                              .arg(viewModelType)
                              .arg(routeKey)
                              .toUtf8(),
                          QUrl());
        // The created object does not depend on the component, which goes out of scope on return;
        // it does need the engine, which the fixture keeps alive.
        QObject *object = component.create();
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        return qobject_cast<ScreenState *>(object);
    }

    QQmlEngine engine;
    std::shared_ptr<AppRouter> router;
};

// Sets only the items and the loading flag. The empty flag keeps its default even when the list is
// empty, so a test that wants it sets it itself.
HomeData withItems(QVariantList items, bool loading = false)
{
    HomeData d;
    d.items = std::move(items);
    d.isLoading = loading;
    return d;
}
} // namespace

TEST(ViewModel, OnlyADifferentRecordReachesListeners)
{
    HomeViewModel vm;
    int heard = 0;
    vm.addListener([&heard] { ++heard; });
    // heardAfter is the running total of notifications, not the number caused by this step.
    struct Step { const char *name; HomeData record; int heardAfter; };
    const Step steps[] = {
        {"equal to the initial record", HomeData{}, 0},
        {"loading flag", withItems({}, true), 1},
        {"same again", withItems({}, true), 1},
        {"one item", withItems({1}, true), 2},
        {"empty flag", [] { HomeData d = withItems({1}, true); d.isEmpty = true; return d; }(), 3},
    };
    // Records are compared by value: the third step passes a newly built record equal to the
    // second, so the total stays at 1. The next two steps each change one field and bring it to 2
    // and then 3.
    for (const Step &s : steps) {
        vm.setStateData(s.record);
        EXPECT_EQ(heard, s.heardAfter) << s.name;
        EXPECT_EQ(vm.value(), s.record) << s.name;
    }
    // The last step's record had the loading flag set, so the shortcut getter and the variant form
    // must both agree with it.
    EXPECT_TRUE(vm.isLoading());
    EXPECT_EQ(vm.stateVariant().value<HomeData>(), vm.value());
}

TEST(ViewModel, DisposeStopsPublishingAndMayRepeat)
{
    HomeViewModel vm;
    int heard = 0;
    vm.addListener([&heard] { ++heard; });
    vm.dispose();
    // The second call must be harmless, since more than one owner may end a view model.
    vm.dispose();
    EXPECT_TRUE(vm.isDisposed());
    vm.setStateData(withItems({1}));
    EXPECT_EQ(heard, 0) << "a record published after dispose reaches nobody";
    // Not only are listeners left out: the stored record itself keeps its initial value.
    EXPECT_EQ(vm.value(), HomeData{});
}

// The variant form is checked at run time: a record of another type or a plain number is refused
// with false, and only the view model's own record type is stored.
TEST(ViewModel, PublishVariantTakesOnlyItsOwnRecordType)
{
    HomeViewModel vm;
    EXPECT_FALSE(vm.publishVariant(QVariant::fromValue(SupportData{})));
    EXPECT_FALSE(vm.publishVariant(QVariant(5)));
    EXPECT_TRUE(vm.publishVariant(QVariant::fromValue(withItems({QStringLiteral("x")}))));
    EXPECT_EQ(vm.value().items, QVariantList{QStringLiteral("x")});
}

TEST(Responsive, Breakpoints)
{
    // Both limits belong to the wider side: 849.9 is mobile and 850 is not, 1099.9 is not desktop
    // and 1100 is. Widths between them are neither. NaN compares false with every number, so it
    // must be neither as well; a check written as the negation of the opposite comparison would
    // break that row.
    struct Case { double width; bool mobile; bool desktop; };
    const Case cases[] = {{0, true, false},       {849.9, true, false},   {850, false, false},
                          {1099.9, false, false}, {1100, false, true},    {1920, false, true},
                          {std::nan(""), false, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(Responsive::isMobile(c.width), c.mobile) << c.width;
        EXPECT_EQ(Responsive::isDesktop(c.width), c.desktop) << c.width;
    }
}

TEST_F(ScreenBase, EachScreenGetsAFreshViewModelDisposedWithIt)
{
    std::unique_ptr<ScreenState> first(makeScreen(QStringLiteral("HomeViewModel")));
    std::unique_ptr<ScreenState> second(makeScreen(QStringLiteral("HomeViewModel")));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->viewModel(), nullptr);
    ASSERT_NE(second->viewModel(), nullptr);
    EXPECT_NE(first->viewModel(), second->viewModel());

    // Work still running when the screen goes keeps its view model alive...
    std::shared_ptr<ViewModelBase> lateWork = first->viewModelShared();
    // A guarded pointer holds no reference, so it shows when the object is destroyed without
    // keeping it alive.
    QPointer<ViewModelBase> watched = first->viewModel();
    first.reset();
    ASSERT_TRUE(watched);
    // Disposal follows the screen, not the last reference: the object still exists here but no
    // longer publishes.
    EXPECT_TRUE(watched->isDisposed());
    // ...and what it publishes then changes nothing.
    auto *home = static_cast<HomeViewModel *>(lateWork.get());
    // The cast relies on the type name given to makeScreen above.
    home->setStateData(withItems({1}));
    EXPECT_EQ(home->value(), HomeData{});
    lateWork.reset();
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }, 2000)) << "released once nothing holds it";
}

TEST_F(ScreenBase, AViewModelLetGoOnAnotherThreadEndsOnTheUiThread)
{
    std::unique_ptr<ScreenState> screen(makeScreen(QStringLiteral("HomeViewModel")));
    ASSERT_TRUE(screen && screen->viewModel());
    std::shared_ptr<ViewModelBase> heldByWork = screen->viewModelShared();
    QPointer<ViewModelBase> watched = screen->viewModel();
    // Filled in by the destroyed handler. That connection has no context object, so the handler
    // runs directly on whichever thread destroys the view model.
    QThread *endedOn = nullptr;
    QObject::connect(watched, &QObject::destroyed, [&endedOn] { endedOn = QThread::currentThread(); });
    // The screen must give up its share first, or the worker thread would not be holding the last
    // reference and the test would prove nothing.
    screen.reset();
    QCoreApplication::sendPostedEvents(); // what the screen's end queued has run
    // The last reference goes with work finishing on a thread of its own.
    std::thread([held = std::move(heldByWork)]() mutable { held.reset(); }).join();
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }, 20000));
    // The worker has already been joined, so equality here means destruction was handed over to
    // the test's own thread and did not happen where the reference was dropped.
    EXPECT_EQ(endedOn, QThread::currentThread());
}

// Runs in a child process: a screen goes, then work on another thread answers its view model
// (a store future finishing on its I/O thread), and the program ends with no further turn of the
// event loop, as the program does once its window has closed.
TEST_F(ScreenBase, DISABLED_LateAnswerChild)
{
    // The disabled prefix keeps this out of ordinary runs, and the variable guards against a run
    // that includes disabled tests.
    ASSERT_EQ(qEnvironmentVariable("VESK_LATE_ANSWER_CHILD"), QLatin1String("1"))
        << "runs only as the child of AViewModelAnsweredAfterItsScreenWentLetsTheProgramEnd";
    std::unique_ptr<ScreenState> screen(makeScreen(QStringLiteral("HomeViewModel")));
    ASSERT_TRUE(screen && screen->viewModel());
    QPromise<int> first, second;
    first.start();
    second.start();
    // One answer waiting in the view model's queue, and one that a dropped answer sets going.
    first.future().then(screen->viewModel(), [](int) {});
    // Both continuations name the view model as context, so they are meant for its thread. The
    // second takes no argument because the first returns nothing.
    second.future().then(screen->viewModel(), [](int) {}).then(screen->viewModel(), [] {});
    // The screen goes before either promise is answered, so both answers arrive for a view model
    // whose screen no longer exists.
    screen.reset();
    // The thread uses the promises by reference; joining it keeps them alive until both are
    // finished.
    std::thread([&] {
        first.addResult(1);
        first.finish();
        second.addResult(2);
        second.finish();
    }).join();
}

TEST(ScreenRelease, AViewModelAnsweredAfterItsScreenWentLetsTheProgramEnd)
{
    // A child process is used because the failure may be a hang or a crash while the program ends,
    // which would otherwise take the whole test run with it. The child gets 60 seconds.
    const ChildTestRun child = runChildTest(QStringLiteral("ScreenBase.DISABLED_LateAnswerChild"),
                                            {{QStringLiteral("VESK_LATE_ANSWER_CHILD"), QStringLiteral("1")}}, 60000);
    EXPECT_TRUE(child.finished) << "the program did not end";
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
    // The exit status and code are checked besides the test's own result, since a process can
    // still crash after its test has passed.
    EXPECT_EQ(child.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(child.exitCode, 0);
}

TEST_F(ScreenBase, SubPagePublishesItsParentRecordIntoItsOwnViewModel)
{
    router->go(QStringLiteral("/cinema"));
    const HomeData parent = withItems({QStringLiteral("film")});
    // The parent's record travels beside the address as the pushed page's extra value. The page
    // finds it through its route key and publishes it into its own view model, while text=up
    // arrives through the query.
    router->push(QStringLiteral("/cinema/cinema_search?text=up"), QVariant::fromValue(parent));
    std::unique_ptr<ScreenState> page(makeScreen(QStringLiteral("HomeViewModel"), router->topKey()));
    ASSERT_TRUE(page && page->viewModel());
    EXPECT_EQ(static_cast<HomeViewModel *>(page->viewModel())->value(), parent);
    EXPECT_EQ(page->query().value(QStringLiteral("text")).toString(), QStringLiteral("up"));
    EXPECT_EQ(page->route().value(QStringLiteral("name")).toString(), QStringLiteral("cinema_search"));
}

TEST_F(ScreenBase, UnknownViewModelTypeLeavesTheScreenWithout)
{
    // An unknown name still yields a usable screen, only without a view model, so code working
    // with a screen has to allow for null.
    std::unique_ptr<ScreenState> page(makeScreen(QStringLiteral("NoSuchViewModel")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->viewModel(), nullptr);
}

TEST_F(ScreenBase, OnlyTheTopmostScreenActsOnALink)
{
    // Both screens stay alive during the first delivery; what separates them is which one carries
    // the router's top key.
    router->go(QStringLiteral("/cinema"));
    std::unique_ptr<ScreenState> below(makeScreen(QString(), router->topKey()));
    router->push(QStringLiteral("/dicionary"));
    std::unique_ptr<ScreenState> top(makeScreen(QString(), router->topKey()));
    QSignalSpy belowHeard(below.get(), &ScreenState::appLink);
    QSignalSpy topHeard(top.get(), &ScreenState::appLink);
    AppLinkSource::instance().deliver(QStringLiteral("vesklink://code?ABC"));
    EXPECT_EQ(belowHeard.count(), 0);
    ASSERT_EQ(topHeard.count(), 1);
    EXPECT_EQ(topHeard.at(0).at(0).toString(), QStringLiteral("vesklink://code?ABC"));

    // The upper screen is destroyed before its route is popped, leaving only the lower one to hear
    // the next delivery. Its count of 1 also shows that the first link was not saved up for it.
    top.reset();
    router->pop();
    AppLinkSource::instance().deliver(QStringLiteral("/films/a.mp4"));
    EXPECT_EQ(belowHeard.count(), 1) << "after the pop the page below is topmost";
}

TEST_F(ScreenBase, NavigateToPlayerPushesThePlayerWithTheLinkValues)
{
    router->go(QStringLiteral("/cinema"));
    std::unique_ptr<ScreenState> page(makeScreen(QString(), router->topKey()));
    page->navigateToPlayer(QStringLiteral("c1"), QStringLiteral("img.jpg"), QVariant(9), QStringLiteral("https://v/a.mp4"));
    ASSERT_NE(router->top(), nullptr);
    EXPECT_EQ(router->top()->match.path, QStringLiteral("/player"));
    // The id was passed as a variant and travels as query text, so reading it back as the number 9
    // covers the conversion both ways.
    const PlayerRouteArgs args = PlayerRouteArgs::fromQuery(router->top()->match.query);
    EXPECT_EQ(args.subtitleId, 9);
    EXPECT_EQ(args.videoUrl, QStringLiteral("https://v/a.mp4"));
    EXPECT_EQ(args.backgroundImage, QStringLiteral("img.jpg"));
    EXPECT_EQ(router->top()->match.queryValue(QStringLiteral("subtitleCode")), QStringLiteral("c1"));
}

TEST_F(ScreenBase, NavigateToPlayerKeepsEveryValueAsItWas)
{
    struct Case
    {
        const char *name;
        QString code;
        QString image;
        QVariant id;
        QString video;
    };
    // Each value holds characters with a meaning of their own in an address. Unescaped, the code
    // a&b=c would end at a and add a key b. The image p/100%25.jpg must come back with its %25
    // intact, which catches a value decoded once too often.
    const Case cases[] = {
        {"ampersands", "a&b=c", "p/a&b.jpg", 1, "https://cdn.example.org/a.mp4?x=1&y=2"},
        {"hashes", "a#b", "p/a#b.jpg", 2, "https://cdn.example.org/a.mp4#t=10"},
        {"percent signs", "50%", "p/100%25.jpg", 3, "https://cdn.example.org/a%20b.mp4"},
        {"spaces", "a b", "p/a b.jpg", 4, "https://cdn.example.org/a b.mp4"},
        {"plus and semicolon", "a+b;c", "p/a+b;c.jpg", 5, "https://cdn.example.org/a+b;c.mp4"},
        {"no id", "x", "p.jpg", QVariant(), "https://cdn.example.org/a.mp4"},
    };
    for (const Case &c : cases) {
        router->go(QStringLiteral("/cinema"));
        std::unique_ptr<ScreenState> page(makeScreen(QString(), router->topKey()));
        page->navigateToPlayer(c.code, c.image, c.id, c.video);
        ASSERT_NE(router->top(), nullptr) << c.name;
        ASSERT_EQ(router->top()->match.path, QStringLiteral("/player")) << c.name;
        const QUrlQuery &query = router->top()->match.query;
        const PlayerRouteArgs args = PlayerRouteArgs::fromQuery(query);
        EXPECT_EQ(router->top()->match.queryValue(QStringLiteral("subtitleCode")), c.code) << c.name;
        EXPECT_EQ(args.videoUrl, c.video) << c.name;
        EXPECT_EQ(args.backgroundImage, c.image) << c.name;
        // A missing id must read back as no value, not as 0, which could be taken for a real id.
        EXPECT_EQ(args.subtitleId, c.id.isValid() ? std::optional<int>(c.id.toInt()) : std::nullopt) << c.name;
        EXPECT_EQ(args.movieTitle, QString()) << c.name;
        QStringList keys;
        for (const auto &item : query.queryItems())
            keys << item.first;
        // The keys are compared as an ordered list: a value that leaked out of its place would
        // appear as an extra key. The id, when there is one, comes just before the title, and the
        // title key is present even when empty.
        QStringList expected{"subtitleCode", "videoUrl", "backgroundImage"};
        if (c.id.isValid())
            expected << "subtitleId";
        expected << "movieTitle";
        EXPECT_EQ(keys, expected) << c.name;
    }
}

TEST_F(ScreenBase, ALinkOpensThePlayerWithWhatItMayCarry)
{
    // Links carry their codes in either case.
    auto code = [](const QByteArray &json) { return base32(json).toLower(); };
    struct Case
    {
        const char *name;
        QByteArray json;
        std::optional<QString> video;
        std::optional<QString> image;
    };
    // A refused value is left out while the link still opens the player with its code. Only the
    // https video gets through. For images the rule is reversed: a relative path is kept and a
    // full web address is dropped.
    const Case cases[] = {
        {"https video kept", R"({"code":"s1","id":7,"video":"https://cdn.example.org/a.mp4","image":"p/a.jpg"})",
         QStringLiteral("https://cdn.example.org/a.mp4"), QStringLiteral("p/a.jpg")},
        {"http video dropped", R"({"code":"s1","video":"http://cdn.example.org/a.mp4"})", std::nullopt, std::nullopt},
        {"file video dropped", R"({"code":"s1","video":"file:///etc/passwd"})", std::nullopt, std::nullopt},
        {"bare path dropped", R"({"code":"s1","video":"/home/u/a.mp4"})", std::nullopt, std::nullopt},
        {"data video dropped", R"({"code":"s1","video":"data:video/mp4;base64,AAAA"})", std::nullopt, std::nullopt},
        {"relative video dropped", R"({"code":"s1","video":"a.mp4"})", std::nullopt, std::nullopt},
        {"image address dropped", R"({"code":"s1","image":"https://evil.example.org/a.jpg"})", std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        router->go(QStringLiteral("/cinema"));
        std::unique_ptr<ScreenState> page(makeScreen(QString(), router->topKey()));
        // This form has slashes around the code, while the links further down have none; both must
        // decode alike.
        AppLinkSource::instance().deliver(QStringLiteral("vesklink://code/?") + code(c.json) + QStringLiteral("/"));
        ASSERT_EQ(router->top()->match.path, QStringLiteral("/player")) << c.name;
        const PlayerRouteArgs args = PlayerRouteArgs::fromQuery(router->top()->match.query);
        EXPECT_EQ(router->top()->match.queryValue(QStringLiteral("subtitleCode")), QStringLiteral("s1")) << c.name;
        EXPECT_EQ(args.videoUrl, c.video) << c.name;
        EXPECT_EQ(args.backgroundImage, c.image) << c.name;
        EXPECT_EQ(router->stack().size(), 2) << c.name << ": the player is pushed over the catalogue";
    }

    // A second link while a player is on top replaces it.
    router->go(QStringLiteral("/cinema"));
    // A link is acted on by the screen on top, so a screen has to stand for the catalogue before
    // the first link, and another for the player before the second.
    std::unique_ptr<ScreenState> catalogue(makeScreen(QString(), router->topKey()));
    AppLinkSource::instance().deliver(QStringLiteral("vesklink://code?") + code(R"({"code":"first"})"));
    ASSERT_EQ(router->stack().size(), 2);
    std::unique_ptr<ScreenState> player(makeScreen(QString(), router->topKey()));
    AppLinkSource::instance().deliver(QStringLiteral("vesklink://code?") + code(R"({"code":"second"})"));
    ASSERT_EQ(router->stack().size(), 2) << "no second player over the first";
    EXPECT_EQ(router->stack().at(0).match.path, QStringLiteral("/cinema"));
    EXPECT_EQ(router->top()->match.queryValue(QStringLiteral("subtitleCode")), QStringLiteral("second"));

    // Links that do not decode change nothing.
    const int top = router->topKey();
    player.reset();
    // The second link changed the top page, so a screen for the current top key takes the place of
    // the old one; otherwise no live screen would match the top and the links below would be
    // ignored for the wrong reason.
    player.reset(makeScreen(QString(), top));
    // Three ways to fail: no code at all, a character outside the base32 alphabet, and valid
    // base32 whose content is not JSON.
    for (const QString &link : {QStringLiteral("vesklink://code?"), QStringLiteral("vesklink://code?NOT1BASE32"),
                                QStringLiteral("vesklink://code?") + code("not json")})
        AppLinkSource::instance().deliver(link);
    EXPECT_EQ(router->topKey(), top);
}

// Takes the dialogs the screens open.
struct RecordedDialogs : ArtDialogPresenter
{
    // Guarded, because a dialog's state may be destroyed elsewhere before this list is cleared;
    // deleting the null that remains does nothing.
    QList<QPointer<ArtDialogState>> states;
    RecordedDialogs() { ArtSweetAlert::setPresenter(this); }
    // Nothing is shown or answered: the state is only kept, and the destructor deletes it.
    void present(ArtDialogState *state) override { states.append(state); }
    ~RecordedDialogs() override
    {
        // Unregistered first, so no further dialog can reach a presenter that is being destroyed.
        ArtSweetAlert::clearPresenter(this);
        for (const auto &s : states)
            delete s.data();
    }
};

// A file handed over while a page other than the local-file player is on top:
// a film or a subtitle opens in the local-file player (the one in the stack, or
// a new one), anything else is told where the learner is.
TEST_F(ScreenBase, AFileHandedOverOpensInTheLocalPlayerFromAnyPage)
{
    struct Case
    {
        const char *name;
        QStringList stack; // the page on top last; a screen stands for it
        QString file;
        QStringList stackAfter;
        QString initialLink;     // what a new local-file player starts with
        QStringList deliveredTo; // the stream again, once the local-file player is on top
        bool told;               // the error dialog of a file that is not supported
    };
    // In the row with the covered local player, the stack shrinks from three pages to two: the
    // catalogue player is removed and the file is delivered again to the page beneath. Rows that
    // push a new local player leave the file as its initial link instead, and unsupported files
    // leave the stack alone and raise one dialog.
    const Case cases[] = {
        {"filmOnTheDictionary", {"/cinema", "/dicionary"}, "/films/a film.mp4", {"/cinema", "/dicionary", "/videoPlay"},
         "/films/a film.mp4", {}, false},
        {"fileUrlOnTheCatalogue", {"/cinema"}, "file:///films/a.mkv", {"/cinema", "/videoPlay"}, "file:///films/a.mkv", {},
         false},
        {"subtitleOnTheSettings", {"/cinema", "/setting"}, "/films/a.srt", {"/cinema", "/setting", "/videoPlay"},
         "/films/a.srt", {}, false},
        {"soundOnTheCataloguePlayer", {"/cinema", "/player"}, "/music/a.mp3", {"/cinema", "/player", "/videoPlay"},
         "/music/a.mp3", {}, false},
        {"filmWhileTheCataloguePlayerCoversTheLocalOne", {"/cinema", "/videoPlay", "/player"}, "/films/b.mp4",
         {"/cinema", "/videoPlay"}, "", {"/films/b.mp4"}, false},
        {"notAFilm", {"/cinema", "/dicionary"}, "/films/notes.txt", {"/cinema", "/dicionary"}, "", {}, true},
        {"noExtension", {"/cinema", "/leitner"}, "/films/README", {"/cinema", "/leitner"}, "", {}, true},
    };
    AppLinkSource &source = AppLinkSource::instance();
    // Nothing left for a local-file player by an earlier case of this process.
    source.takeInitialLink();
    source.takePendingFiles();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the screen, so it is destroyed after it and still takes any dialog the
        // screen opens on its way out.
        RecordedDialogs dialogs;
        router->go(c.stack.first());
        for (const QString &page : c.stack.mid(1))
            router->push(page);
        // Only the top page gets a screen; the pages below exist merely as entries in the router's
        // stack.
        std::unique_ptr<ScreenState> top(makeScreen(QString(), router->topKey()));
        QStringList heard;
        // Serves as the connection's context: when it goes at the end of the case, the handler
        // that writes to the local list is disconnected from the long-lived source.
        QObject listener;
        QObject::connect(&source, &AppLinkSource::linkReceived, &listener, [&](const QString &l) { heard << l; });

        source.deliver(c.file);
        QStringList paths;
        for (const auto &page : router->stack())
            paths << page.match.path;
        EXPECT_EQ(paths, c.stackAfter);
        // Taking the link also clears it, so it is read once here and cannot carry over into the
        // next case.
        EXPECT_EQ(source.takeInitialLink(), c.initialLink);
        EXPECT_TRUE(source.takePendingFiles().isEmpty());
        // Stops the test on a wrong count, because the lines below read the first recorded dialog.
        ASSERT_EQ(dialogs.states.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(dialogs.states.first()->text(), QStringLiteral("The file is not supported."));
            EXPECT_EQ(dialogs.states.first()->title(), QStringLiteral("Error!"));
        }
        // Handed on after the pages over the local-file player went.
        waitUntil([&] { return heard.size() > c.deliveredTo.size(); }, 300);
        // The first entry is the delivery made by the test itself, which the listener also hears.
        // For the covered local player the list is therefore /films/b.mp4 twice, and for the other
        // rows the file once.
        EXPECT_EQ(heard, QStringList{c.file} + c.deliveredTo);
    }
}

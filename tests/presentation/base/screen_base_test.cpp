#include "core/di/service_locator.h"
#include "app/di/view_model_factory_impl.h"
#include "core/navigation/app_link_source.h"
#include "core/navigation/app_router.h"
#include "presentation/base/home_view_model.h"
#include "presentation/base/responsive.h"
#include "presentation/base/screen_state.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <cmath>

namespace {
// The container as the screens see it: the factory, the router and one view model.
class ScreenBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        c.registerFactory<HomeViewModel>([](ServiceLocator &) { return std::make_shared<HomeViewModel>(HomeData{}); });
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override { ServiceLocator::instance().reset(); }

    ScreenState *makeScreen(const QString &viewModelType, int routeKey = 0)
    {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import Vesk\nScreen { viewModelType: \"%1\"; routeKey: %2 }")
                              .arg(viewModelType)
                              .arg(routeKey)
                              .toUtf8(),
                          QUrl());
        QObject *object = component.create();
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        return qobject_cast<ScreenState *>(object);
    }

    QQmlEngine engine;
    std::shared_ptr<AppRouter> router;
};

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
    struct Step { const char *name; HomeData record; int heardAfter; };
    const Step steps[] = {
        {"equal to the initial record", HomeData{}, 0},
        {"loading flag", withItems({}, true), 1},
        {"same again", withItems({}, true), 1},
        {"one item", withItems({1}, true), 2},
        {"empty flag", [] { HomeData d = withItems({1}, true); d.isEmpty = true; return d; }(), 3},
    };
    for (const Step &s : steps) {
        vm.setStateData(s.record);
        EXPECT_EQ(heard, s.heardAfter) << s.name;
        EXPECT_EQ(vm.value(), s.record) << s.name;
    }
    EXPECT_TRUE(vm.isLoading());
    EXPECT_EQ(vm.stateVariant().value<HomeData>(), vm.value());
}

TEST(ViewModel, DisposeStopsPublishingAndMayRepeat)
{
    HomeViewModel vm;
    int heard = 0;
    vm.addListener([&heard] { ++heard; });
    vm.dispose();
    vm.dispose();
    EXPECT_TRUE(vm.isDisposed());
    vm.setStateData(withItems({1}));
    EXPECT_EQ(heard, 0) << "a record published after dispose reaches nobody";
    EXPECT_EQ(vm.value(), HomeData{});
}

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
    QPointer<ViewModelBase> watched = first->viewModel();
    first.reset();
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->isDisposed());
    // ...and what it publishes then changes nothing.
    auto *home = static_cast<HomeViewModel *>(lateWork.get());
    home->setStateData(withItems({1}));
    EXPECT_EQ(home->value(), HomeData{});
    lateWork.reset();
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }, 2000)) << "released once nothing holds it";
}

TEST_F(ScreenBase, SubPagePublishesItsParentRecordIntoItsOwnViewModel)
{
    router->go(QStringLiteral("/cinema"));
    const HomeData parent = withItems({QStringLiteral("film")});
    router->push(QStringLiteral("/cinema/cinema_search?text=up"), QVariant::fromValue(parent));
    std::unique_ptr<ScreenState> page(makeScreen(QStringLiteral("HomeViewModel"), router->topKey()));
    ASSERT_TRUE(page && page->viewModel());
    EXPECT_EQ(static_cast<HomeViewModel *>(page->viewModel())->value(), parent);
    EXPECT_EQ(page->query().value(QStringLiteral("text")).toString(), QStringLiteral("up"));
    EXPECT_EQ(page->route().value(QStringLiteral("name")).toString(), QStringLiteral("cinema_search"));
}

TEST_F(ScreenBase, UnknownViewModelTypeLeavesTheScreenWithout)
{
    std::unique_ptr<ScreenState> page(makeScreen(QStringLiteral("NoSuchViewModel")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->viewModel(), nullptr);
}

TEST_F(ScreenBase, OnlyTheTopmostScreenActsOnALink)
{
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

    top.reset();
    router->pop();
    AppLinkSource::instance().deliver(QStringLiteral("/films/a.mp4"));
    EXPECT_EQ(belowHeard.count(), 1) << "after the pop the page below is topmost";
}

TEST_F(ScreenBase, NavigateToPlayerPushesThePlayerWithTheLinkValues)
{
    router->go(QStringLiteral("/cinema"));
    std::unique_ptr<ScreenState> page(makeScreen(QString(), router->topKey()));
    page->navigateToPlayer(QStringLiteral("c1"), QStringLiteral("img.jpg"), QVariant(9), QStringLiteral("http://v/a.mp4"));
    ASSERT_NE(router->top(), nullptr);
    EXPECT_EQ(router->top()->match.path, QStringLiteral("/player"));
    const PlayerRouteArgs args = PlayerRouteArgs::fromQuery(router->top()->match.query);
    EXPECT_EQ(args.subtitleId, 9);
    EXPECT_EQ(args.videoUrl, QStringLiteral("http://v/a.mp4"));
    EXPECT_EQ(args.backgroundImage, QStringLiteral("img.jpg"));
    EXPECT_EQ(router->top()->match.queryValue(QStringLiteral("subtitleCode")), QStringLiteral("c1"));
}

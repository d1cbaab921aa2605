// The onboarding and not-found screens in a real window: both stand outside
// the dashboard, inside the window frame with its title bar.

#include <QQmlEngine> // before the registration macros of the headers below

#include "support/future_wait.h"

#include "app/di/view_model_factory_impl.h"
#include "core/config/constants.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/util/localization.h"
#include "presentation/base/home_view_model.h"
#include "support/quick_items.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the onboarding and not-found screens with real mouse events and reads the result from
// item properties and the router's location. SetUp fills the process-wide ServiceLocator anew with
// a fresh router; open() moves that router and then loads a window whose PageHost shows the page;
// the other helpers look items up by name in that window. A test must call open() before them,
// since without a window named() returns null.
class OutsideDashboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        isDesktopApp = true;
        auto &l10n = Localization::instance();
        // Localization is a singleton that outlives a test, so once one test has loaded the
        // translations the next ones skip this step.
        if (!l10n.isLoaded())
            l10n.init(QStringLiteral(VESK_BINARY_DIR "/bin/assets/translations"), std::nullopt, {});
        ASSERT_TRUE(waitUntil([&] { return l10n.isLoaded(); }, 20000));
        auto &c = ServiceLocator::instance();
        c.reset();
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        c.registerFactory<HomeViewModel>([](ServiceLocator &) { return std::make_shared<HomeViewModel>(HomeData{}); });
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override
    {
        // The window goes first, so its pages are destroyed while the registered objects are still
        // in the locator.
        window.reset();
        ServiceLocator::instance().reset();
    }

    // The root navigator's pages in a frameless window, as the program shows them.
    void open(const QString &location, const char *waitFor)
    {
        // The router moves before the window exists, so the PageHost finds the wanted location
        // when it is created.
        router->go(location);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Vesk
Window {
    width: 900; height: 680
    flags: Qt.FramelessWindowHint | Qt.Window
    PageHost { anchors.fill: parent; shellPages: false }
}
)",
                          QUrl(QStringLiteral("qrc:/onboarding_test/Root.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->show();
        // The item is looked up again on each try because the page may appear only after the
        // window does.
        ASSERT_TRUE(waitUntil([&] { return window->isExposed() && named(waitFor) && named(waitFor)->isVisible(); }, 20000));
    }
    QQuickItem *named(const char *name) { return window ? findNamed(window->contentItem(), QLatin1String(name)) : nullptr; }
    bool visible(const char *name)
    {
        // A missing item and a hidden one both give false; a test that must prove absence asks
        // named() instead.
        QQuickItem *item = named(name);
        return item && item->isVisible();
    }
    void click(const char *name)
    {
        QQuickItem *item = named(name);
        ASSERT_TRUE(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // The page must be open, as the item is used without a null check; the same holds for page().
    QColor background() { return named("onboardingFrame")->property("color").value<QColor>(); }
    int page() { return named("onboardingScreen")->property("currentPage").toInt(); }

    std::shared_ptr<AppRouter> router;
    QQmlEngine engine;
    // Declared after the engine and so destroyed before it, as members go in reverse order.
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(OutsideDashboard, SkipShowsTheLastPageAtOnceAndSwipingBackRestoresTheButtons)
{
    open(QStringLiteral("/onboarding"), "onboardingSkip");
    EXPECT_EQ(background(), QColor("#DAD3C8"));
    EXPECT_TRUE(visible("onboardingNext"));
    EXPECT_FALSE(visible("onboardingLogin"));
    EXPECT_TRUE(visible("windowTitleBar"));

    QQuickItem *list = named("onboardingPager")->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(list);
    click("onboardingSkip");
    ASSERT_TRUE(waitUntil([&] { return page() == 2; }));
    // No slide: the last page is in place on the next frame.
    QCoreApplication::processEvents();
    // Pages count from 0 and lie side by side, so page 2 starts two widths in: a list 900 wide
    // stands at 1800. A slide would still be short of that here.
    EXPECT_DOUBLE_EQ(list->property("contentX").toDouble(), 2 * list->width());
    EXPECT_TRUE(visible("onboardingLogin"));
    EXPECT_FALSE(visible("onboardingSkip"));
    EXPECT_FALSE(visible("onboardingNext"));
    EXPECT_EQ(background(), QColor("#DCF6E6"));

    // A drag to the right goes back one page.
    const QPoint from(200, 250), to(800, 250);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
    // Twelve moves of 50 pixels, from x 250 to 800, make a gradual drag. The product is taken
    // before the division, so no step is lost to integer rounding.
    for (int i = 1; i <= 12; ++i) {
        QTest::mouseMove(window.get(), from + (to - from) * i / 12, 10);
    }
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to, 10);
    ASSERT_TRUE(waitUntil([&] { return page() == 1; }));
    EXPECT_TRUE(visible("onboardingSkip"));
    EXPECT_TRUE(visible("onboardingNext"));
    EXPECT_FALSE(visible("onboardingLogin"));
    EXPECT_EQ(background(), QColor("#FFE5DE"));

    // The pager settles on page 2 before the next press (a press while it still
    // slides is taken by the slide).
    ASSERT_TRUE(waitUntil([&] {
        // qFuzzyCompare does not work against zero, which contentX may be, so both sides are
        // raised by 1.
        return !list->property("moving").toBool() && qFuzzyCompare(list->property("contentX").toDouble() + 1, list->width() + 1);
    }, 10000));
    click("onboardingNext");
    ASSERT_TRUE(waitUntil([&] { return page() == 2 && visible("onboardingLogin"); }));
    click("onboardingLogin");
    ASSERT_TRUE(waitUntil([&] { return router->location() == QLatin1String("/auth"); }));
}

TEST_F(OutsideDashboard, NotFoundShowsTheCardInTheFrameWithoutAMenu)
{
    for (const QString &location : {QStringLiteral("/404"), QStringLiteral("/no/such/page")}) {
        SCOPED_TRACE(location.toStdString());
        open(location, "notFoundCard");
        EXPECT_TRUE(visible("notFoundText"));
        EXPECT_TRUE(visible("windowTitleBar"));
        EXPECT_TRUE(named("titleClose"));
        EXPECT_FALSE(named("navigationRail"));
        EXPECT_FALSE(named("navigationBar"));
        // Drops this location's window, so the next round cannot find the old card.
        window.reset();
    }
}

} // namespace

// Escape in full screen, pressed as a learner does: real key events into the
// root view's window, with the local-file player on top playing a real clip.
#include <QQmlEngine> // before the registration macros of the headers below

#include "app/di/view_model_factory_impl.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "page/video_play/video_play_screen_state.h"
#include "presentation/base/global_provider.h"
#include "support/future_wait.h"
#include "presentation/video/video_test_support.h"
#include "widget/_base/frame_controller.h"

#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

VideoPlayScreenState *findScreen(QQuickItem *item)
{
    if (auto *screen = qobject_cast<VideoPlayScreenState *>(item))
        return screen;
    for (QQuickItem *child : item->childItems())
        if (auto *screen = findScreen(child))
            return screen;
    return nullptr;
}

} // namespace

TEST(FullScreenEscape, leavesFullScreenAndKeepsThePlayer)
{
    auto &c = ServiceLocator::instance();
    c.reset();
    c.setEnvironment(QStringLiteral("test"));
    c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
    c.registerFactory<VideoPlayViewModel>(
        [](ServiceLocator &) { return std::make_shared<VideoPlayViewModel>(VideoPlayData{}, nullptr, nullptr); });
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(videotest::makeClip(clip)) << "ffmpeg failed";

    const std::shared_ptr<AppRouter> router = GlobalProvider::appRouter();
    router->go(QStringLiteral("/cinema"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vesk/MyApp.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->resize(900, 680);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }, 5000));

    router->push(QStringLiteral("/videoPlay"));
    VideoPlayScreenState *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = findScreen(window->contentItem())) != nullptr; }, 15000));
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded(); }, 30000));
    screen->setFullScreen(true);
    ASSERT_TRUE(waitUntil([&] { return AppWindowState::instance()->isFullScreen(); }, 5000));

    // Key events go only to the active window; other programs on the shared
    // display may take the focus now and then, so each press wins it back and a
    // press is repeated until its effect shows.
    auto pressUntil = [&](const std::function<bool()> &done) {
        for (int i = 0; i < 5; ++i) {
            window->requestActivate();
            waitUntil([&] { return window->isActive(); }, 2000);
            QTest::keyClick(window.get(), Qt::Key_Escape);
            if (waitUntil(done, 1000))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pressUntil([&] { return !screen->isFullScreen() || router->location() != QLatin1String("/videoPlay"); }));
    EXPECT_EQ(router->location(), QStringLiteral("/videoPlay")) << "Escape in full screen popped the player";
    EXPECT_FALSE(AppWindowState::instance()->isFullScreen());
    EXPECT_NE(window->visibility(), QWindow::FullScreen);
    EXPECT_TRUE(screen->player() && screen->player()->isLoaded()) << "the film is kept";

    // Outside full screen Escape goes back as before.
    EXPECT_TRUE(pressUntil([&] { return router->location() == QLatin1String("/cinema"); }));
    window.reset();
    AppWindowState::instance()->setFullScreen(false);
    c.reset();
}

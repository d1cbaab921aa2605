// Escape pressed as a learner does (real key events into the root view's
// window, once it has the focus) over what each player can have open: the file
// dialog of the panel's film slot, a drop-down in it, the error, question and
// delay dialogs, the panel itself, full screen, and nothing. Each press closes
// only what is on top; the film stays loaded throughout and only the last press
// goes back a page. Leaving full screen gives back the window's state from
// before it.
#include <QQmlEngine> // before the registration macros of the headers below

#include "app/di/view_model_factory_impl.h"
#include "core/config/constants.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/util/dialog_helper.h"
#include "page/player/player_screen_state.h"
#include "page/video_play/video_play_screen_state.h"
#include "presentation/base/escape_key.h"
#include "presentation/base/global_provider.h"
#include "support/future_wait.h"
#include "presentation/video/video_test_support.h"
#include "widget/_base/frame_controller.h"
#include "widget/player/video_player_widget_state.h"
#include "support/quick_items.h"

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

template<typename T>
T *findItem(QQuickItem *item)
{
    if (auto *found = qobject_cast<T *>(item))
        return found;
    for (QQuickItem *child : item->childItems())
        if (auto *found = findItem<T>(child))
            return found;
    return nullptr;
}

QQuickItem *findKind(QQuickItem *item, const char *className)
{
    if (item->inherits(className))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findKind(child, className))
            return found;
    return nullptr;
}

// The item a popup draws in: the overlay's child that belongs to it.
QQuickItem *popupItemOf(QQuickWindow *window, QObject *popup)
{
    for (QQuickItem *child : window->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            for (QQuickItem *item : child->childItems())
                if (item->parent() == popup)
                    return item;
    return nullptr;
}

QPoint centreOf(QQuickItem *item, qreal yFraction = 0.5)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() * yFraction)).toPoint();
}

// What is open over a page, and how it is opened.
enum class Open { FileDialog, DropDown, ErrorDialog, QuestionDialog, DelayDialog, Panel, FullScreen, Nothing };

struct Row
{
    const char *name;
    Open open;
};

const Row kRows[] = {
    {"file dialog", Open::FileDialog},       {"drop-down in the file dialog", Open::DropDown},
    {"error dialog", Open::ErrorDialog},     {"question dialog", Open::QuestionDialog},
    {"delay dialog", Open::DelayDialog},     {"file panel", Open::Panel},
    {"full screen", Open::FullScreen},       {"nothing", Open::Nothing},
};

class EscapeKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        c.registerFactory<VideoPlayViewModel>(
            [](ServiceLocator &) { return std::make_shared<VideoPlayViewModel>(VideoPlayData{}, nullptr, nullptr); });
        // The catalogue player studies a subtitle of its own, with no server.
        c.registerFactory<PlayerViewModel>([](ServiceLocator &) {
            PlayerData data;
            VeskSubtitle subtitle;
            subtitle.sentences = {VeskSentence(1, 0, 59000, QStringLiteral("Hello"), QStringLiteral("سلام"), {})};
            data.subtitle = subtitle;
            return std::make_shared<PlayerViewModel>(data, nullptr, nullptr);
        });
        ASSERT_TRUE(dir.isValid());
        clip = dir.filePath(QStringLiteral("clip.mp4"));
        ASSERT_TRUE(videotest::makeClip(clip, QStringLiteral("testsrc"), 60)) << "ffmpeg failed";
        srt = dir.filePath(QStringLiteral("en.srt"));
        QFile f(srt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:59,000\nHello world\n\n");
        f.close();

        router = GlobalProvider::appRouter();
        router->go(QStringLiteral("/cinema"));
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vesk/MyApp.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(900, 680);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }, 5000));
    }
    void TearDown() override
    {
        window.reset();
        AppWindowState::instance()->setFullScreen(false);
        AppWindowState::instance()->setDesktopApp(false);
        ServiceLocator::instance().reset();
    }

    // Escape goes through the window's shortcuts, which only the active window
    // gets, and a test beside this one on the shared display may take the focus
    // at any moment: the window wins it back and is seen active before the key
    // is pressed. A press that did nothing is repeated only when the window lost
    // the focus around it; one that reached the active window counts as it is. Under a full
    // parallel run the windows beside this one take the focus often, so it tries a good while.
    bool pressEscapeUntil(const std::function<bool()> &done)
    {
        for (int attempt = 0; attempt < 15; ++attempt) {
            window->requestActivate();
            if (!waitUntil([&] { return window->isActive(); }, 5000))
                continue;
            bool lost = false;
            const auto watch = QObject::connect(window.get(), &QWindow::activeChanged, window.get(), [&] {
                lost = lost || !window->isActive();
            });
            QTest::keyClick(window.get(), Qt::Key_Escape);
            const bool shown = waitUntil(done, 5000);
            QObject::disconnect(watch);
            if (shown)
                return true;
            if (!lost && window->isActive())
                return false;
        }
        ADD_FAILURE() << "the window never kept the focus for a press of Escape";
        return false;
    }
    QObject *topPopup() const { return EscapeKey::topPopup(window.get()); }
    QObject *topDialog() const
    {
        auto *host = window->property("dialogHost").value<QQuickItem *>();
        QObject *presenter = host ? host->property("presenter").value<QObject *>() : nullptr;
        QObject *top = nullptr;
        if (presenter)
            QMetaObject::invokeMethod(presenter, "top", Q_RETURN_ARG(QObject *, top));
        return top;
    }
    QQuickItem *panel() const { return findNamed(window->contentItem(), QStringLiteral("selectPanel")); }

    // Opens what the row names over the page on top; false when it did not open.
    bool open(Open what, const std::function<void(bool)> &showPanel, const std::function<void(bool)> &fullScreen,
              QQuickItem *controlPanel)
    {
        switch (what) {
        case Open::FileDialog:
        case Open::DropDown: {
            showPanel(true);
            QQuickItem *slot = nullptr;
            if (!waitUntil([&] { return panel() && (slot = findNamed(panel(), QStringLiteral("videoArea"))); }, 5000))
                return false;
            // The middle of the slot's top, over its icon: where a person clicks, not its button.
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(slot, 0.2));
            QObject *dialog = nullptr;
            if (!waitUntil([&] { return (dialog = topPopup()) && dialog->inherits("QQuickDialog"); }, 10000))
                return false;
            fileDialog = dialog;
            if (what == Open::FileDialog)
                return true;
            QQuickItem *drawn = popupItemOf(window.get(), dialog);
            QQuickItem *comboBox = drawn ? findKind(drawn, "QQuickComboBox") : nullptr;
            if (!comboBox || !waitUntil([&] { return comboBox->width() > 0 && comboBox->isVisible(); }, 5000))
                return false;
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(comboBox));
            if (!waitUntil([&] { return topPopup() && topPopup() != dialog; }, 5000))
                return false;
            topPopupAtOpen = topPopup();
            return true;
        }
        case Open::ErrorDialog:
            DialogHelper::showError(QStringLiteral("Something failed."));
            return waitUntil([&] { return topDialog() != nullptr; }, 5000);
        case Open::QuestionDialog:
            DialogHelper::showQuestion([] {}, [] {}, [] {});
            return waitUntil([&] { return topDialog() != nullptr; }, 5000);
        case Open::DelayDialog:
            QMetaObject::invokeMethod(controlPanel, "config");
            return waitUntil([&] { return topDialog() != nullptr; }, 5000);
        case Open::Panel:
            showPanel(true);
            return waitUntil([&] { return panel() != nullptr; }, 5000);
        case Open::FullScreen:
            fullScreen(true);
            return waitUntil([&] { return AppWindowState::instance()->isFullScreen(); }, 5000);
        case Open::Nothing:
            return true;
        }
        return false;
    }

    // One press of Escape over what the row opened: what it closes, and only that.
    void pressOver(Open what, const QString &page, const std::function<bool()> &filmLoaded)
    {
        const bool panelBefore = panel() != nullptr;
        // A press that went back a page is seen at once, whatever the row waits for.
        const auto wentBack = [&] { return router->location() == QLatin1String("/cinema"); };
        switch (what) {
        case Open::FileDialog:
            EXPECT_TRUE(pressEscapeUntil([&] { return topPopup() == nullptr || wentBack(); })) << "the file dialog closes";
            EXPECT_TRUE(panel()) << "the panel stays under it";
            break;
        case Open::DropDown:
            EXPECT_TRUE(pressEscapeUntil([&] { return topPopup() != topPopupAtOpen || wentBack(); }));
            EXPECT_EQ(topPopup(), fileDialog) << "only the drop-down closes: the file dialog is still open";
            // The next press closes the dialog.
            EXPECT_TRUE(pressEscapeUntil([&] { return topPopup() == nullptr || wentBack(); }));
            break;
        case Open::ErrorDialog:
        case Open::QuestionDialog:
        case Open::DelayDialog:
            EXPECT_TRUE(pressEscapeUntil([&] { return topDialog() == nullptr || wentBack(); })) << "the dialog closes";
            EXPECT_EQ(panel() != nullptr, panelBefore);
            break;
        case Open::Panel:
            EXPECT_TRUE(pressEscapeUntil([&] { return panel() == nullptr || wentBack(); })) << "the panel closes";
            break;
        case Open::FullScreen:
            EXPECT_TRUE(pressEscapeUntil([&] { return !AppWindowState::instance()->isFullScreen() || wentBack(); }));
            EXPECT_TRUE(waitUntil([&] { return window->visibility() != QWindow::FullScreen; }, 5000))
                << "the window left full screen";
            break;
        case Open::Nothing:
            EXPECT_TRUE(pressEscapeUntil(wentBack)) << "with nothing open Escape goes back";
            return;
        }
        EXPECT_EQ(router->location().section(QLatin1Char('?'), 0, 0).toStdString(), page.toStdString())
            << "the page stays";
        EXPECT_TRUE(filmLoaded()) << "the film stays loaded";
    }

    // Every row over one player's page, in order; the last goes back a page.
    void pressOverEachRow(const QPointer<QQuickItem> &screen, const QString &page,
                          const std::function<void(bool)> &showPanel, const std::function<void(bool)> &fullScreen,
                          const std::function<bool()> &filmLoaded)
    {
        QQuickItem *controlPanel = findNamed(screen, QStringLiteral("controlPanel"));
        ASSERT_TRUE(controlPanel);
        for (const Row &row : kRows) {
            SCOPED_TRACE(row.name);
            ASSERT_TRUE(screen) << "the player is gone";
            showPanel(false);
            ASSERT_TRUE(open(row.open, showPanel, fullScreen, controlPanel));
            pressOver(row.open, page, filmLoaded);
        }
    }

    QTemporaryDir dir;
    QString clip;
    QString srt;
    // The file dialog the last row opened, and the drop-down over it.
    QObject *fileDialog = nullptr;
    QObject *topPopupAtOpen = nullptr;
    std::shared_ptr<AppRouter> router;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace

TEST_F(EscapeKeyTest, inTheLocalPlayerClosesWhatIsOpenFirst)
{
    router->push(QStringLiteral("/videoPlay"));
    // Guarded: a press that went back a page took the screen with it.
    QPointer<VideoPlayScreenState> screen;
    ASSERT_TRUE(waitUntil([&] { return (screen = findItem<VideoPlayScreenState>(window->contentItem())); }, 15000));
    screen->openEnglishSubtitle(srt);
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded(); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return screen->playViewModel()->value().hasSubtitle(); }, 10000));
    auto showPanel = [&](bool on) {
        if (screen)
            screen->playViewModel()->setShowSelectFile(on);
    };
    auto fullScreen = [&](bool on) {
        if (screen)
            screen->setFullScreen(on);
    };
    auto loaded = [&] { return screen && screen->player() && screen->player()->isLoaded(); };
    pressOverEachRow(screen.data(), QStringLiteral("/videoPlay"), showPanel, fullScreen, loaded);
}

TEST_F(EscapeKeyTest, inTheCataloguePlayerClosesWhatIsOpenFirst)
{
    router->push(QStringLiteral("/player?movieTitle="));
    // Guarded: a press that went back a page took the screen with it.
    QPointer<PlayerScreenState> screen;
    ASSERT_TRUE(waitUntil([&] { return (screen = findItem<PlayerScreenState>(window->contentItem())); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return screen->playerViewModel() && screen->playerViewModel()->value().hasSubtitle(); }));
    screen->openLocalFile(clip);
    ASSERT_TRUE(waitUntil([&] { return screen->isVideoInitialized(); }, 30000));
    auto showPanel = [&](bool on) {
        if (screen)
            screen->setShowSelectFile(on);
    };
    auto fullScreen = [&](bool on) {
        if (screen)
            screen->setFullScreen(on);
    };
    auto loaded = [&] {
        return screen && screen->isVideoInitialized() && screen->videoState() && screen->videoState()->player()
               && screen->videoState()->player()->isLoaded();
    };
    pressOverEachRow(screen.data(), QStringLiteral("/player"), showPanel, fullScreen, loaded);
}

// Full screen left by Escape, by the player's own toggle (a double click) and
// by the title bar's button: the window is at its own size again, a window that
// was maximised before included.
TEST_F(EscapeKeyTest, leavingFullScreenGivesBackTheWindowsState)
{
    AppWindowState::instance()->setDesktopApp(true);
    router->push(QStringLiteral("/videoPlay"));
    VideoPlayScreenState *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = findItem<VideoPlayScreenState>(window->contentItem())); }, 15000));
    FrameController frame;
    frame.setWindow(window.get());

    enum class Leave { Escape, PlayerToggle, TitleBar };
    const struct
    {
        const char *name;
        bool maximised;
        Leave leave;
    } cases[] = {
        {"normal, Escape", false, Leave::Escape},         {"maximised, Escape", true, Leave::Escape},
        {"normal, double click", false, Leave::PlayerToggle}, {"maximised, double click", true, Leave::PlayerToggle},
        {"normal, title bar", false, Leave::TitleBar},    {"maximised, title bar", true, Leave::TitleBar},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->setWindowStates(c.maximised ? Qt::WindowMaximized : Qt::WindowNoState);
        ASSERT_TRUE(waitUntil([&] { return window->windowStates().testFlag(Qt::WindowMaximized) == c.maximised; }));
        screen->toggleFullScreen();
        ASSERT_TRUE(waitUntil([&] { return window->windowStates().testFlag(Qt::WindowFullScreen); }));
        EXPECT_TRUE(screen->isFullScreen());
        switch (c.leave) {
        case Leave::Escape:
            EXPECT_TRUE(pressEscapeUntil([&] { return !window->windowStates().testFlag(Qt::WindowFullScreen); }));
            break;
        case Leave::PlayerToggle: screen->toggleFullScreen(); break;
        case Leave::TitleBar: frame.toggleFullScreen(); break;
        }
        ASSERT_TRUE(waitUntil([&] { return !window->windowStates().testFlag(Qt::WindowFullScreen); }));
        EXPECT_FALSE(AppWindowState::instance()->isFullScreen());
        EXPECT_FALSE(screen->isFullScreen());
        EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowMaximized));
        EXPECT_EQ(router->location().toStdString(), "/videoPlay");
    }
}

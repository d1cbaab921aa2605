// The frameless window under a real window manager, driven by real X input as a learner drives
// it: full screen and back gives the window at its own size and place, from a maximised one too,
// whether full screen ends by the title bar's button, by Escape or by a player's double click, on a
// page and in both players; a double click on the title bar maximises and a second one restores;
// a drag on the title bar moves the window, and the bar still takes a double click after it.
// A screenshot of each place in full screen and back is left in <build>/screenshots/window_manager.
#include "app/app_run_env.h"
#include "app/managed_display.h"
#include "app/offline_run.h"
#include "app/screen_probe.h"
#include "support/scheme_link.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("^V E S K Player$");
const char *const kShots = "window_manager";

// How the window stands, as the manager has it.
struct Look
{
    QRect geometry;
    QStringList states;
    bool maximised() const
    {
        return states.contains(QStringLiteral("MAXIMIZED_HORZ")) && states.contains(QStringLiteral("MAXIMIZED_VERT"));
    }
    bool fullScreen() const { return states.contains(QStringLiteral("FULLSCREEN")); }
};

std::string describe(const Look &look)
{
    const QRect &g = look.geometry;
    return QStringLiteral("%1,%2 %3x%4 [%5]")
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
        .arg(look.states.join(QLatin1Char(' ')))
        .toStdString();
}

enum class Way { Button, Escape, DoubleClick };

// One way into full screen and one way out.
struct Round
{
    const char *name;
    Way enter;
    Way leave;
};

using Wanted = std::function<bool(const Look &)>;

class WindowManagerEndToEnd : public ::testing::Test
{
protected:
    void step(const std::string &name)
    {
        std::printf("%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), name.c_str());
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram));
        clock.start();
        QString why;
        ASSERT_TRUE(display.start(&why)) << why.toStdString();
        display.host(run);
        ASSERT_TRUE(serveEmptyCatalogue(api, run));
    }

    // Starts the program, waits for the place it opens on and for the window as the manager
    // first placed it: its own size, neither maximised nor in full screen.
    void startProgram(const QStringList &args, const QString &arrived)
    {
        app.start(run, args);
        ASSERT_TRUE(waitUntil([&] {
            app.read();
            return (window = display.window(app.process.processId(), kTitle)) != 0 && app.said(QStringLiteral("Window shown"));
        }, 60000)) << app.log();
        id = QString::number(window);
        ASSERT_TRUE(app.waitToSay(arrived, 120000)) << app.log();
        ASSERT_TRUE(settle([](const Look &l) { return !l.maximised() && !l.fullScreen() && l.geometry.width() == 900; }))
            << describe(look);
        normal = look.geometry;
        step("opened at " + describe(look));
    }

    Look current() const { return {display.geometry(window), display.states(window)}; }

    // The program's own full-screen flag, from the last line of its log that told it.
    bool programFullScreen()
    {
        const QString &out = app.read();
        const QString told = QStringLiteral("IS_FULLSCREEN : ");
        const int at = out.lastIndexOf(told);
        return at >= 0 && out.mid(at + told.size(), 4) == QLatin1String("true");
    }

    // Waits until the manager's look is the wanted one in two reads in a row, with the program's
    // full-screen flag agreeing with the manager.
    bool settle(const Wanted &wanted, int timeoutMs = 20000)
    {
        Look last;
        bool held = false;
        return waitUntil([&] {
            look = current();
            const bool ok = wanted(look) && programFullScreen() == look.fullScreen();
            const bool twice = ok && held && look.geometry == last.geometry && look.states == last.states;
            held = ok;
            last = look;
            return twice;
        }, timeoutMs);
    }

    static Wanted normalAt(QRect geometry)
    {
        return [geometry](const Look &l) { return !l.maximised() && !l.fullScreen() && l.geometry == geometry; };
    }
    static Wanted maximised()
    {
        return [](const Look &l) { return l.maximised() && !l.fullScreen() && l.geometry == ManagedDisplay::workArea(); };
    }
    static Wanted fullScreen()
    {
        return [](const Look &l) { return l.fullScreen() && l.geometry == ManagedDisplay::screen(); };
    }

    void pointAt(QPoint p) { display.xdo({"mousemove", "--window", id, QString::number(p.x()), QString::number(p.y())}); }
    void clickAt(QPoint p, int clicks = 1)
    {
        display.xdo({"mousemove", "--window", id, QString::number(p.x()), QString::number(p.y()), "click", "--repeat",
                     QString::number(clicks), "--delay", "80", "1"});
    }
    void pressKey(const QString &name)
    {
        display.xdo({"windowactivate", "--sync", id});
        display.xdo({"key", "--clearmodifiers", name});
    }
    bool hoveringBar()
    {
        const QString &out = app.read();
        return out.lastIndexOf(QStringLiteral("onEnter")) > out.lastIndexOf(QStringLiteral("onExit"));
    }

    enum BarButton { Close, FullScreenButton, Maximise, Minimise };
    // The title bar's buttons stand at its right, 40 wide each; in full screen the hidden bar comes
    // back under the pointer at the window's top edge first.
    bool pressBarButton(BarButton button)
    {
        const int x = look.geometry.width() - 20 - 40 * int(button);
        if (look.fullScreen()) {
            pointAt(QPoint(x, 0));
            if (!waitUntil([&] { return hoveringBar(); }, 10000))
                return false;
        }
        clickAt(QPoint(x, 15));
        return true;
    }

    // A point on a player's picture, off its centred control panel and the menu rail.
    QPoint onPicture() const { return QPoint(look.geometry.width() / 4, look.geometry.height() / 4); }

    bool act(Way way)
    {
        switch (way) {
        case Way::Button:
            return pressBarButton(FullScreenButton);
        case Way::Escape:
            pressKey(QStringLiteral("Escape"));
            return true;
        case Way::DoubleClick:
            clickAt(onPicture(), 2);
            return true;
        }
        return false;
    }

    // Full screen from the window as it stands, and back: the window is as it was.
    void fullScreenAndBack(const Round &round, const Wanted &asItWas, const std::string &from)
    {
        const Look before = look;
        ASSERT_TRUE(act(round.enter)) << "the hidden title bar did not come back";
        ASSERT_TRUE(settle(fullScreen())) << "no full screen from " << describe(before) << ": " << describe(look) << "\n"
                                          << app.log();
        if (!shotTaken)
            saveShot(display.shot(), kShots, (place + "_1_full_screen.png").c_str());
        ASSERT_TRUE(act(round.leave)) << "the hidden title bar did not come back";
        ASSERT_TRUE(settle(asItWas)) << "full screen left from " << describe(before) << " gives " << describe(look)
                                     << "\n" << app.log();
        if (!shotTaken)
            saveShot(display.shot(), kShots, (place + "_2_back.png").c_str());
        shotTaken = true;
        step(std::string(round.name) + ", from " + from + ": back at " + describe(look));
    }

    // Each round from the window at its own size and from the maximised window: leaving full
    // screen gives the window at its own size and place both times.
    void fullScreenRounds(const std::vector<Round> &rounds)
    {
        for (const Round &round : rounds) {
            SCOPED_TRACE(round.name);
            ASSERT_NO_FATAL_FAILURE(fullScreenAndBack(round, normalAt(normal), "its own size"));
            ASSERT_TRUE(pressBarButton(Maximise));
            ASSERT_TRUE(settle(maximised())) << "the maximise button: " << describe(look);
            ASSERT_NO_FATAL_FAILURE(fullScreenAndBack(round, normalAt(normal), "maximised"));
        }
    }

    QElapsedTimer clock;
    ManagedDisplay display;
    FakeApiServer api;
    RunEnv run;
    App app;
    qulonglong window = 0;
    QString id;
    Look look;
    QRect normal;
    std::string place;
    bool shotTaken = false;
};

TEST_F(WindowManagerEndToEnd, FullScreenOnAPageGivesTheWindowBackAsItWas)
{
    place = "page";
    ASSERT_NO_FATAL_FAILURE(startProgram({}, QStringLiteral("destination : /cinema")));
    fullScreenRounds({{"the button, then the button", Way::Button, Way::Button},
                      {"the button, then Escape", Way::Button, Way::Escape}});
}

TEST_F(WindowManagerEndToEnd, FullScreenInTheLocalPlayerGivesTheWindowBackAsItWas)
{
    place = "local_player";
    const QString film = run.dir.filePath(QStringLiteral("film.mp4"));
    ASSERT_TRUE(makePatternFilm(film));
    ASSERT_NO_FATAL_FAILURE(startProgram({film}, QStringLiteral("currentPath : /videoPlay")));
    ASSERT_TRUE(app.waitToSay(QStringLiteral("_isPlaying =  true"), 30000)) << app.log();
    fullScreenRounds({{"a double click, then Escape", Way::DoubleClick, Way::Escape},
                      {"a double click, then a double click", Way::DoubleClick, Way::DoubleClick},
                      {"the button, then a double click", Way::Button, Way::DoubleClick},
                      {"a double click, then the button", Way::DoubleClick, Way::Button}});
}

TEST_F(WindowManagerEndToEnd, FullScreenInTheCataloguePlayerGivesTheWindowBackAsItWas)
{
    place = "catalogue_player";
    api.on("GET", "/api/cinema/subtitle/getdetails", [](const FakeRequest &) {
        const QJsonObject sentence{{"p", 1}, {"i", 300}, {"o", 110000}, {"t", "go now"},
                                   {"l", QString::fromUtf8("\xd8\xa8\xd8\xb1\xd9\x88")}, {"wt", QJsonArray{}}};
        return FakeReply::envelope(QJsonObject{{"i", 7}, {"s", QJsonArray{sentence}}});
    });
    // The link's player asks for its subtitle (a film would come over https only).
    ASSERT_NO_FATAL_FAILURE(startProgram({schemeLink(R"({"code":"sub-7","id":7})")}, QStringLiteral("destination : /player")));
    ASSERT_TRUE(app.waitToSay(QStringLiteral("GET /api/cinema/subtitle/getdetails"), 30000)) << app.log();
    fullScreenRounds({{"the button, then Escape", Way::Button, Way::Escape},
                      {"the button, then a double click", Way::Button, Way::DoubleClick}});
}

TEST_F(WindowManagerEndToEnd, TheTitleBarMaximisesOnADoubleClickAndMovesTheWindowOnADrag)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({}, QStringLiteral("destination : /cinema")));
    const auto onBar = [&] { return QPoint(look.geometry.width() / 2, 15); };

    clickAt(onBar(), 2);
    ASSERT_TRUE(settle(maximised())) << "a double click on the title bar: " << describe(look) << "\n" << app.log();
    saveShot(display.shot(), kShots, "bar_1_maximised.png");
    clickAt(onBar(), 2);
    ASSERT_TRUE(settle(normalAt(normal))) << "a second double click: " << describe(look);
    step("a double click maximises, a second restores");

    // Pressed on the bar, the pointer goes a few pixels at a time until the manager moves the
    // window with it; from there the window goes as far as the pointer does.
    display.xdo({"mousemove", "--window", id, QString::number(onBar().x()), "15", "mousedown", "1"});
    bool follows = false;
    for (int i = 0; i < 30 && !follows; ++i) {
        display.xdo({"mousemove_relative", "--", "3", "0"});
        follows = waitUntil([&] { return display.geometry(window).topLeft() != normal.topLeft(); }, 1000);
    }
    const QRect taken = display.geometry(window);
    const QPoint by(-100, 30);
    display.xdo({"mousemove_relative", "--", QString::number(by.x()), QString::number(by.y())});
    const bool went = waitUntil([&] { return display.geometry(window).topLeft() == taken.topLeft() + by; }, 10000);
    display.xdo({"mouseup", "1"});
    ASSERT_TRUE(follows) << "the window did not follow a drag on the title bar";
    ASSERT_TRUE(went) << "the window went to " << describe(current()) << ", not " << (taken.x() + by.x()) << ","
                      << (taken.y() + by.y());
    const QRect moved = taken.translated(by);
    ASSERT_TRUE(settle(normalAt(moved))) << "after the drag: " << describe(look);
    saveShot(display.shot(), kShots, "bar_2_moved.png");
    step("a drag moves the window to " + describe(look));

    // The bar still answers after the manager's move: maximised and back where the drag left it.
    clickAt(onBar(), 2);
    ASSERT_TRUE(settle(maximised())) << "a double click after the drag: " << describe(look);
    clickAt(onBar(), 2);
    ASSERT_TRUE(settle(normalAt(moved))) << "restored after the drag: " << describe(look);
    step("the bar still maximises and restores");
}

} // namespace

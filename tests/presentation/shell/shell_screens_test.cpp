// The root view with its real router and pages under a real display (Xvfb):
// every dashboard page inside the dashboard frame, the menu driving the router,
// and screenshots checked by pixels where a fault would show. The PNGs are left
// in <build>/screenshots/shell for a look.

#include <QQmlEngine> // before the registration macros of the headers below

#include "core/config/constants.h"
#include "core/navigation/app_router.h"
#include "core/navigation/route_table.h"
#include "core/util/dialog_helper.h"
#include "core/util/localization.h"
#include "core/util/snack_bar_helper.h"
#include "core/util/toast_helper.h"
#include "presentation/base/global_provider.h"
#include "support/future_wait.h"
#include "widget/_base/frame_controller.h"
#include "widget/common/dialog/dialog_presenter.h"
#include "support/quick_items.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr QRgb kSurface = 0xFF20251C;
constexpr QRgb kPanel = 0xFF272C23;
constexpr QRgb kPrimary = 0xFF9DD676;

QString shotDir()
{
    const QString dir = QStringLiteral(VESK_BINARY_DIR "/screenshots/shell");
    QDir().mkpath(dir);
    return dir;
}

void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

bool near(QRgb a, QRgb b, int tol = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
        && std::abs(qBlue(a) - qBlue(b)) <= tol;
}

int countNear(const QImage &img, const QRect &area, QRgb colour, int tol = 12)
{
    const QRect r = area.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(img.pixel(x, y), colour, tol))
                ++n;
    return n;
}

int distinctColours(const QImage &img, const QRect &area)
{
    const QRect r = area.intersected(img.rect());
    QSet<QRgb> seen;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            seen.insert(img.pixel(x, y) & 0xF0F0F0);
    return int(seen.size());
}

// The bounding box of the pixels of one colour.
// The box of the rows and columns that hold at least `minRun` pixels of the
// colour: a card or a bar, never the odd anti-aliased pixel of a text of the
// page behind that happens to come near it.
QRect boxOf(const QImage &img, QRgb colour, int tol, int minRun = 20)
{
    QVector<int> rows(img.height()), columns(img.width());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (near(img.pixel(x, y), colour, tol)) {
                ++rows[y];
                ++columns[x];
            }
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        if (rows[y] >= minRun) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    for (int x = 0; x < img.width(); ++x)
        if (columns[x] >= minRun) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    return right < 0 || bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

class ShellScreens : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // As the start-up sequence leaves things before the root view runs.
        isDesktopApp = true;
        const QDir fonts(QStringLiteral(VESK_BINARY_DIR "/bin/assets/fonts"));
        QStringList persian;
        for (const QString &name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.woff")})) {
            const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
            const QString family = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
            if (name.startsWith(QLatin1String("mochiy-pop-one")))
                Constants::LOGO_FONT = family;
            else if (!family.isEmpty() && !persian.contains(family))
                persian.append(family);
        }
        QFont::insertSubstitutions(QStringLiteral("MohrRounded"), persian + QStringList{QStringLiteral("DejaVu Sans")});
        QFont font(QStringLiteral("MohrRounded"));
        QGuiApplication::setFont(font);
    }

    void SetUp() override
    {
        useLocale(QStringLiteral("en_US"));
        router = GlobalProvider::appRouter();
        router->go(QStringLiteral("/cinema"));
        makeWindow();
    }

    void makeWindow()
    {
        window.reset();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Vesk/MyApp.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(900, 680);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }, 5000));
        ASSERT_TRUE(waitForPage());
    }

    void TearDown() override
    {
        while (ArtDialogState *s = openDialog())
            s->dismiss();
        window.reset();
        engine.reset();
        AppWindowState::instance()->setFullScreen(false);
    }

    static void useLocale(const QString &locale)
    {
        auto &l10n = Localization::instance();
        auto save = [](const QString &) { return QtFuture::makeReadyFuture(); };
        if (!l10n.isLoaded()) {
            ASSERT_TRUE(waitFor(l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"), locale, save)));
        }
        ASSERT_TRUE(waitFor(l10n.setLocale(locale)));
    }

    // The loader of the page on top, once its page has loaded.
    QQuickItem *topPage()
    {
        const QString name = QStringLiteral("page%1").arg(router->topKey());
        for (auto *loader : itemsNamed(window->contentItem(), name))
            if (auto *item = loader->property("item").value<QQuickItem *>())
                return item;
        return nullptr;
    }
    bool waitForPage() { return waitUntil([&] { return topPage() != nullptr; }, 15000); }

    QQuickItem *named(const char *name, QQuickItem *in = nullptr)
    {
        return itemsNamed(in ? in : window->contentItem(), QLatin1String(name)).value(0);
    }

    QImage shoot(const QString &name, int settleMs = 300)
    {
        waitMs(settleMs);
        QImage img = window->grabWindow();
        img.save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return img.convertToFormat(QImage::Format_RGB32);
    }

    // A shot of the first frame that shows what the test looks for, grabbed
    // again and again up to a generous deadline: a slow build or a loaded
    // machine draws a resize, a language switch or an animation's end late.
    // Past the deadline the last grab is returned, for the checks to tell what
    // is missing.
    QImage shootUntil(const QString &name, const std::function<bool(const QImage &)> &ready,
                      int timeoutMs = 20000)
    {
        QImage img;
        waitUntil([&] {
            img = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            return ready(img);
        }, timeoutMs);
        img.save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return img;
    }

    // A shot taken once enough of the colour shows in the area: bars slide in,
    // and on a loaded machine a fixed pause can end before they arrive.
    QImage shootWhen(const QString &name, const QRect &area, QRgb colour, int atLeast)
    {
        QImage img;
        waitUntil([&] {
            img = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            return countNear(img, area, colour, 6) > atLeast;
        }, 10000);
        waitMs(300); // let the slide finish so the shot shows where it rests
        return shoot(name, 0);
    }

    QImage shootAt(int w, int h, const QString &name, const std::function<bool(const QImage &)> &ready)
    {
        window->resize(w, h);
        EXPECT_TRUE(waitUntil([&] { return window->width() == w && window->height() == h; }, 3000));
        return shootUntil(name, [&](const QImage &img) { return img.width() == w && ready(img); });
    }

    // The top dialog of the root view's host.
    static ArtDialogState *openDialog()
    {
        auto *host = dynamic_cast<DialogPresenter *>(ArtSweetAlert::presenter());
        auto *top = host ? qobject_cast<ArtDialogState *>(host->top()) : nullptr;
        return top && !top->isFinished() ? top : nullptr;
    }

    std::shared_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

// Where each route lies: the dashboard's page panel for the shell routes, the
// root navigator (with the dashboard hidden) for the others.
TEST_F(ShellScreens, EveryDashboardPageSitsInTheDashboardFrame)
{
    for (const RouteDef &route : RouteTable::routes()) {
        // The start-up page moves on to the catalogue by itself.
        if (route.path == QLatin1String("/startup"))
            continue;
        const QString location =
            route.name == QLatin1String("leitner_review") ? route.path + QStringLiteral("?reviewType=0") : route.path;
        router->go(location);
        ASSERT_TRUE(waitForPage()) << location.toStdString();
        QQuickItem *page = topPage();
        QQuickItem *panel = named("dashboardPagePanel");
        QQuickItem *frame = named("shellFrame");
        ASSERT_TRUE(frame);
        const bool shell = route.shell;
        EXPECT_EQ(panel && isAncestor(panel, page), shell) << location.toStdString();
        EXPECT_EQ(frame->isVisible(), shell) << location.toStdString();
        if (shell) {
            // The page fills the panel, which lies right of the rail and under the title bar.
            const QRectF inWindow = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
            EXPECT_GE(inWindow.left(), 80) << location.toStdString();
            EXPECT_GE(inWindow.top(), 32) << location.toStdString();
            EXPECT_GT(inWindow.width(), 700) << location.toStdString();
            EXPECT_GT(inWindow.height(), 580) << location.toStdString();
        }
    }
}

TEST_F(ShellScreens, MenuPushesFromTheCatalogueAndReplacesElsewhere)
{
    auto paths = [&] {
        QStringList list;
        for (const auto &p : router->stack())
            list.append(p.match.path);
        return list;
    };
    auto tap = [&](int entry) {
        QQuickItem *rail = named("navigationRail");
        ASSERT_TRUE(rail);
        auto *button = itemsNamed(rail, QStringLiteral("navEntry%1").arg(entry)).value(0);
        ASSERT_TRUE(button);
        QMetaObject::invokeMethod(button, "tap");
        ASSERT_TRUE(waitForPage());
    };
    tap(2);
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/cinema"), QStringLiteral("/dicionary")}));
    EXPECT_TRUE(router->back());
    EXPECT_EQ(router->location(), QStringLiteral("/cinema"));

    router->go(QStringLiteral("/setting"));
    ASSERT_TRUE(waitForPage());
    tap(2);
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/dicionary")}) << "replaced";
    tap(6);
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/auth")}) << "signed out: the account entry opens /auth";
    router->push(QStringLiteral("/leitner"));
    ASSERT_TRUE(waitForPage());
    tap(0);
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/cinema")}) << "the catalogue entry clears the stack";
}

TEST_F(ShellScreens, DashboardAtBothWidthsAndInPersian)
{
    // Each shot waits for its layout: the rail's pill, or the bar under the page.
    auto railLeft = [](const QImage &img) { return countNear(img, QRect(0, 32, 80, 680 - 32), kPrimary) > 300; };
    auto searchField = [](const QImage &img) {
        return countNear(img, QRect(100, 80, 780, 80), qRgb(0x1E, 0x1E, 0x1E), 3) > 20000;
    };
    const QImage wide = shootAt(900, 680, QStringLiteral("dashboard_900x680"),
                                [&](const QImage &img) { return railLeft(img) && searchField(img); });
    ASSERT_EQ(wide.width(), 900);
    EXPECT_GT(distinctColours(wide, wide.rect()), 20) << "blank picture";
    // The title bar across the top in the surface colour, with its logo, name and buttons.
    EXPECT_GT(countNear(wide, QRect(0, 0, 900, 30), kSurface), 900 * 30 / 2);
    EXPECT_GT(distinctColours(wide, QRect(0, 0, 120, 30)), 6) << "logo and name";
    EXPECT_GT(distinctColours(wide, QRect(900 - 160, 0, 160, 30)), 2) << "window buttons";
    // The logo's yellow mark, faded to 70 %, at the bar's left.
    EXPECT_GT(countNear(wide, QRect(4, 4, 26, 24), qRgb(0xB9, 0x9E, 0x35), 40), 4) << "logo";
    // The rail's active pill (catalogue) in the primary colour, left of the page.
    EXPECT_GT(countNear(wide, QRect(0, 32, 80, 680 - 32), kPrimary), 300);
    // The page is drawn right of the rail: its header title in the primary colour and its cards.
    EXPECT_GT(countNear(wide, QRect(100, 32, 780, 48), kPrimary, 40), 40) << "page title";
    // The catalogue home (without a container here, so with no rows) shows its search field.
    EXPECT_GT(countNear(wide, QRect(100, 80, 780, 80), qRgb(0x1E, 0x1E, 0x1E), 3), 20000) << "search field";

    const QImage large = shootAt(1200, 680, QStringLiteral("dashboard_1200x680"), [&](const QImage &img) {
        return railLeft(img) && countNear(img, QRect(1200 - 160, 0, 160, 30), kSurface) > 160 * 30 / 2;
    });
    EXPECT_GT(countNear(large, QRect(0, 32, 80, 680 - 32), kPrimary), 300);
    EXPECT_GT(countNear(large, QRect(1200 - 160, 0, 160, 30), kSurface), 160 * 30 / 2);

    const QImage narrow = shootAt(849, 680, QStringLiteral("dashboard_849x680"), [](const QImage &img) {
        return countNear(img, QRect(0, 680 - 72, 849, 72), kPrimary) > 300;
    });
    EXPECT_EQ(countNear(narrow, QRect(0, 100, 70, 400), kPrimary), 0) << "no rail below 850";
    EXPECT_GT(countNear(narrow, QRect(0, 680 - 72, 849, 72), kPrimary), 300) << "bar under the page";

    // In Persian the rail moves to the right; the title bar stays left to right.
    shootAt(900, 680, QStringLiteral("dashboard_900x680_again"), railLeft);
    useLocale(QStringLiteral("fa_IR"));
    const QImage persian = shootUntil(QStringLiteral("dashboard_900x680_fa"), [](const QImage &img) {
        return countNear(img, QRect(900 - 80, 32, 80, 680 - 32), kPrimary) > 300;
    });
    EXPECT_GT(countNear(persian, QRect(900 - 80, 32, 80, 680 - 32), kPrimary), 300) << "rail on the right";
    EXPECT_EQ(countNear(persian, QRect(0, 100, 70, 400), kPrimary), 0);
    EXPECT_GT(countNear(persian, QRect(4, 4, 26, 24), qRgb(0xB9, 0x9E, 0x35), 40), 4) << "logo still left";
    useLocale(QStringLiteral("en_US"));
}

TEST_F(ShellScreens, EachDialogKindIsCentredOverThePage)
{
    // The form and the custom content, as a page would hand them over.
    QQmlComponent form(engine.get());
    form.setData(R"(
import QtQuick
import QtQuick.Controls
TextField { width: 300; placeholderText: "Category name"; text: "Phrasal verbs" }
)", QUrl(QStringLiteral("qrc:/shell_test/Form.qml")));
    ASSERT_TRUE(form.isReady()) << form.errorString().toStdString();
    QQmlComponent custom(engine.get());
    custom.setData(R"(
import QtQuick
Text { width: 320; text: "Subtitle delay: 0.5 s"; color: "#E3E3DC"; font.pixelSize: 18; wrapMode: Text.Wrap }
)", QUrl(QStringLiteral("qrc:/shell_test/Custom.qml")));
    ASSERT_TRUE(custom.isReady()) << custom.errorString().toStdString();

    struct Kind
    {
        const char *name;
        std::function<void()> open;
        QRgb iconColour; // 0: no icon
        QRgb cardColour = 0xFFFFFFFF;
    };
    auto nop = [] {};
    const Kind kinds[] = {
        {"dialog_error", [&] { DialogHelper::showError(u"The connection to the server failed."_qs,
                                                       {.title = u"Error"_qs, .onCancel = nop, .onDeny = nop}); },
         0xFFF27474},
        {"dialog_success", [&] { DialogHelper::showSuccess(u"The word was saved in the Leitner box."_qs,
                                                           {.title = u"Well done"_qs}); },
         0xFFA5DC86},
        {"dialog_confirm", [&] { DialogHelper::showConfirm(u"Do you want to delete this category?"_qs, nop, nop,
                                                           {.title = u"Are you sure?"_qs}); },
         0xFFFACEA8},
        {"dialog_question", [&] { DialogHelper::showQuestion(nop, nop, nop); }, 0xFF87ADBD},
        {"dialog_form", [&] { DialogHelper::showForm(&form, u"Name the new category."_qs, [] { return true; }); },
         0xFF87ADBD},
        {"dialog_image", [&] { DialogHelper::showImageDialog(std::nullopt, u"A message from the server."_qs, nop,
                                                             u"News"_qs); },
         0},
        {"dialog_custom", [&] { DialogHelper::showCustom(&custom); }, 0, 0xFF2D3228},
    };
    // The type's icon in its colour at the card's top (none for the image
    // dialog), and the confirm button (its colour at 20 % on the white card) at
    // the card's bottom.
    auto iconPixels = [](const QImage &img, const QRect &card, const Kind &k) {
        return countNear(img, QRect(card.left(), card.top(), card.width(), 90), k.iconColour, 24);
    };
    auto buttonPixels = [](const QImage &img, const QRect &card) {
        return countNear(img, QRect(card.left(), card.bottom() - 80, card.width(), 80), 0xFFE3E1FC, 6);
    };
    for (const auto &k : kinds) {
        k.open();
        ASSERT_TRUE(openDialog()) << k.name << ": the root view's host shows the dialog";
        // The frame past the opening and the icons' animations: the barrier
        // down, the card at its full size, its icon and button drawn.
        const QImage img = shootUntil(QString::fromLatin1(k.name), [&](const QImage &img) {
            const QRect card = boxOf(img, k.cardColour, 3);
            if (near(img.pixel(450, 15), kSurface, 4) || card.width() <= 250 || card.height() <= 100)
                return false;
            if (k.cardColour != 0xFFFFFFFF)
                return true;
            return (!k.iconColour || iconPixels(img, card, k) > 30) && buttonPixels(img, card) > 300;
        });
        // The barrier darkens the page (black at 40 %): the title bar is no longer its colour.
        EXPECT_FALSE(near(img.pixel(450, 15), kSurface, 4)) << k.name;
        const QRect card = boxOf(img, k.cardColour, 3);
        ASSERT_TRUE(card.isValid()) << k.name << ": no card";
        EXPECT_NEAR(card.center().x(), 450, 4) << k.name;
        EXPECT_NEAR(card.center().y(), 340, 4) << k.name;
        EXPECT_GT(card.width(), 250) << k.name;
        EXPECT_GT(card.height(), 100) << k.name;
        if (k.cardColour == 0xFFFFFFFF) {
            if (k.iconColour)
                EXPECT_GT(iconPixels(img, card, k), 30) << k.name;
            EXPECT_GT(buttonPixels(img, card), 300) << k.name;
        }
        openDialog()->dismiss();
        // The next dialog's shot must not find this one's card on its way out.
        ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr; }, 5000)) << k.name;
        shootUntil(QStringLiteral("dialog_closed"),
                   [](const QImage &img) { return near(img.pixel(450, 15), kSurface, 4); });
    }
}

// A dialog opened from C++ over a pushed page takes Escape: a non-dismissible
// one stays and the page under it stays too; a dismissible one closes.
TEST_F(ShellScreens, EscapeUnderADialogNeverPopsThePage)
{
    // Escape goes through the window's shortcuts, which only an active window gets.
    // Programs started beside this test on the shared display take the focus now and
    // then, so each press first wins it back, and a press meant to act is repeated
    // until its effect shows.
    auto press = [&] {
        window->requestActivate();
        waitUntil([&] { return window->isActive(); }, 2000);
        QTest::keyClick(window.get(), Qt::Key_Escape);
    };
    auto pressUntil = [&](const std::function<bool()> &done) {
        for (int i = 0; i < 5; ++i) {
            press();
            if (waitUntil(done, 1000))
                return true;
        }
        return false;
    };
    router->push(QStringLiteral("/dicionary"));
    ASSERT_TRUE(waitForPage());
    DialogHelper::showError(u"Fixed"_qs, {.dismissible = false});
    ASSERT_TRUE(openDialog());
    waitMs(100);
    press();
    waitMs(50);
    EXPECT_EQ(router->location(), QStringLiteral("/dicionary"));
    ASSERT_TRUE(openDialog());
    openDialog()->confirm();
    DialogHelper::showError(u"Loose"_qs);
    waitMs(100);
    EXPECT_TRUE(pressUntil([&] { return openDialog() == nullptr; }));
    EXPECT_EQ(router->location(), QStringLiteral("/dicionary"));
    // With no dialog left, Escape goes back one page.
    waitMs(100);
    EXPECT_TRUE(pressUntil([&] { return router->location() == QLatin1String("/cinema"); }));
}

TEST_F(ShellScreens, SnackBarsOverEveryPage)
{
    SnackBarHelper::showErrorSnackbar(u"The network is not available."_qs);
    const QRgb accent = 0xFFC72C41;
    const QImage img = shootWhen(QStringLiteral("snack_bar_error"), QRect(0, 680 - 140, 900, 140), accent, 3000);
    EXPECT_GT(countNear(img, QRect(0, 680 - 140, 900, 140), accent, 6), 3000) << "card above the bottom edge";
    EXPECT_EQ(countNear(img, QRect(0, 0, 900, 400), accent, 6), 0);
    const QRect card = boxOf(img, accent, 6);
    EXPECT_NEAR(card.center().x(), 450, 6) << "centred";
    EXPECT_LT(card.bottom(), 680 - 4) << "floats above the edge";

    // Over a page outside the dashboard too.
    router->push(QStringLiteral("/player?movieTitle="));
    ASSERT_TRUE(waitForPage());
    waitMs(3200); // the first one's 3 seconds
    SnackBarHelper::showSuccessSnackbar(u"The word was saved."_qs);
    const QImage over = shootWhen(QStringLiteral("snack_bar_success_over_player"), QRect(0, 680 - 140, 900, 140),
                                  0xFF0C7040, 3000);
    EXPECT_GT(countNear(over, QRect(0, 680 - 140, 900, 140), 0xFF0C7040, 6), 3000);

    SnackBarHelper::hideCurrent();
    ToastHelper::showToast();
    const QImage toast = shootUntil(QStringLiteral("toast"), [](const QImage &img) {
        return countNear(img, QRect(0, 680 - 140, 900, 140), 0xFF0C7040, 6) == 0;
    });
    auto *note = named("toast");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(countNear(toast, QRect(0, 680 - 140, 900, 140), 0xFF0C7040, 6), 0) << "the success card is gone";
}

// The close button keeps its pixels up to the window's edges: a press on its
// outer corner closes, where a resize handle used to take it. Beside the bar
// the edges still resize (the window stays).
TEST_F(ShellScreens, TheCloseButtonOwnsItsCornerPixels)
{
    struct Case
    {
        const char *name;
        QPoint at;
        bool closes;
    };
    const Case cases[] = {
        {"the top right pixel", {899, 0}, true},
        {"the right edge beside the button", {898, 15}, true},
        {"the top edge over the button", {870, 1}, true},
        {"the right edge below the bar", {898, 200}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeWindow();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return named("titleClose") && named("titleClose")->width() > 0; }));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, c.at);
        if (c.closes) {
            EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 3000));
        } else {
            waitMs(200);
            EXPECT_TRUE(window->isVisible());
        }
    }
}

// At the window's minimum height the rail's entries stay below the title bar
// and scroll; at its minimum width the bar under the page holds all seven.
TEST_F(ShellScreens, TheMenuFitsTheMinimumSize)
{
    const QSize minimum = window->minimumSize();
    ASSERT_GE(minimum.width(), 500);
    ASSERT_GE(minimum.height(), 400);

    window->resize(900, minimum.height());
    QQuickItem *rail = named("navigationRailList");
    ASSERT_TRUE(rail && rail->isVisible());
    ASSERT_TRUE(waitUntil([&] { return rail->mapRectToScene(QRectF(0, 0, rail->width(), rail->height())).bottom()
                                       <= minimum.height(); }, 3000));
    QQuickItem *first = named("navEntry0", rail);
    QQuickItem *last = named("navEntry6", rail);
    ASSERT_TRUE(first && last);
    const QRectF view = rail->mapRectToScene(QRectF(0, 0, rail->width(), rail->height()));
    EXPECT_GE(view.top(), 30) << "the rail starts below the title bar";
    EXPECT_TRUE(rail->clip());
    EXPECT_GE(first->mapRectToScene(QRectF(0, 0, first->width(), first->height())).top(), view.top());
    auto lastBox = [&] { return last->mapRectToScene(QRectF(0, 0, last->width(), last->height())); };
    ASSERT_GT(lastBox().bottom(), view.bottom()) << "seven entries are taller than this rail";
    // The wheel scrolls the rail until the last entry shows whole; a tap opens it.
    ASSERT_TRUE(waitUntil([&] {
        if (lastBox().bottom() <= view.bottom() + 0.5)
            return true;
        const QPointF at = view.center();
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window.get(), &wheel);
        return false;
    }, 10000));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, lastBox().center().toPoint());
    EXPECT_TRUE(waitUntil([&] { return router->location() == QLatin1String("/auth"); }, 5000)) << router->location().toStdString();

    window->resize(minimum);
    QQuickItem *bar = named("navigationBar");
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && window->contentItem()->width() == minimum.width(); }, 3000));
    for (int i = 0; i < 7; ++i) {
        QQuickItem *entry = named(QStringLiteral("navEntry%1").arg(i).toLatin1().constData(), bar);
        ASSERT_TRUE(entry) << i;
        const QRectF box = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
        EXPECT_GE(box.left(), 0) << i;
        EXPECT_LE(box.right(), minimum.width()) << i;
        EXPECT_LE(box.bottom(), minimum.height()) << i;
    }
    shoot(QStringLiteral("dashboard_minimum"));
}

} // namespace

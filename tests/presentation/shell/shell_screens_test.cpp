// Screenshots of the shell under a real display (Xvfb), checked by pixels where a
// fault would show. The PNGs are left in <build>/screenshots/shell for a look.

#include "core/util/dialog_helper.h"
#include "core/util/snack_bar_helper.h"
#include "support/future_wait.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char *kScene = R"(
import QtQuick
import Vesk
Window {
    id: win
    flags: Qt.FramelessWindowHint | Qt.Window
    color: ShellTheme.surface
    visible: true
    property string location: "/cinema"
    DashboardScaffold {
        objectName: "dashboard"
        anchors.fill: parent
        location: win.location
        SmoothRectView {
            anchors.fill: parent
            radius: 10
            color: ShellTheme.background
            ScreenPageScaffold {
                anchors.fill: parent
                anchors.margins: 4
                title: "Cinema"
                color: ShellTheme.background
                Grid {
                    anchors.centerIn: parent
                    columns: 3
                    spacing: 12
                    Repeater {
                        model: 6
                        SmoothRectView {
                            width: 120; height: 80; radius: 12
                            color: ShellTheme.surfaceVariant
                            Text { anchors.centerIn: parent; text: "Film " + (index + 1); color: ShellTheme.surfaceForeground }
                        }
                    }
                }
            }
        }
    }
    SnackBarHost { }
    DialogHost { }
}
)";

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitExposed(QWindow *w)
{
    QElapsedTimer t;
    t.start();
    while (!w->isExposed() && t.elapsed() < 5000)
        waitMs(20);
    return w->isExposed();
}

QString shotDir()
{
    const QString dir = QStringLiteral(VESK_BINARY_DIR "/screenshots/shell");
    QDir().mkpath(dir);
    return dir;
}

class ShellScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData(kScene, QUrl(QStringLiteral("qrc:/shell_test/Scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
    }
    void TearDown() override
    {
        window.reset();
        engine.reset();
    }

    QImage shoot(int w, int h, const QString &name, int settleMs = 300)
    {
        window->resize(w, h);
        window->show();
        EXPECT_TRUE(waitExposed(window.get()));
        waitMs(settleMs);
        QImage img = window->grabWindow();
        img.save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return img.convertToFormat(QImage::Format_RGB32);
    }

    static bool near(QRgb a, QRgb b, int tol = 12)
    {
        return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
            && std::abs(qBlue(a) - qBlue(b)) <= tol;
    }
    static int countNear(const QImage &img, const QRect &r, QRgb colour, int tol = 12)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (near(img.pixel(x, y), colour, tol))
                    ++n;
        return n;
    }
    static int distinctColours(const QImage &img)
    {
        QSet<QRgb> seen;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3)
                seen.insert(img.pixel(x, y) & 0xF0F0F0);
        return int(seen.size());
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

constexpr QRgb kSurface = 0xFF20251C;
constexpr QRgb kPrimary = 0xFF9DD676;

TEST_F(ShellScreens, DashboardRailAndBar)
{
    const QImage wide = shoot(900, 680, QStringLiteral("dashboard_900x680"));
    ASSERT_EQ(wide.width(), 900);
    EXPECT_GT(distinctColours(wide), 20) << "blank picture";
    // The title bar across the top in the surface colour, with its text and buttons.
    EXPECT_GT(countNear(wide, QRect(0, 0, 900, 30), kSurface), 900 * 30 / 2);
    EXPECT_GT(distinctColours(wide.copy(0, 0, 900, 30)), 3);
    // The rail's active pill (catalogue) in the primary colour, left of the page.
    EXPECT_GT(countNear(wide, QRect(0, 32, 80, 680 - 32), kPrimary), 300);
    EXPECT_EQ(countNear(wide, QRect(0, 680 - 72, 900, 72).intersected(QRect(100, 0, 800, 680)), kPrimary), 0);

    const QImage large = shoot(1200, 680, QStringLiteral("dashboard_1200x680"));
    EXPECT_GT(countNear(large, QRect(0, 32, 80, 680 - 32), kPrimary), 300);

    const QImage narrow = shoot(849, 680, QStringLiteral("dashboard_849x680"));
    EXPECT_EQ(countNear(narrow, QRect(0, 100, 70, 400), kPrimary), 0) << "no rail below 850";
    EXPECT_GT(countNear(narrow, QRect(0, 680 - 72, 849, 72), kPrimary), 300) << "bar under the page";
}

TEST_F(ShellScreens, EachDialogKindIsCentred)
{
    struct Kind
    {
        const char *name;
        std::function<void()> open;
    };
    auto nop = [] {};
    const Kind kinds[] = {
        {"dialog_error", [&] { DialogHelper::showError(u"The connection to the server failed."_qs,
                                                       {.title = u"Error"_qs, .onCancel = nop, .onDeny = nop}); }},
        {"dialog_success", [&] { DialogHelper::showSuccess(u"The word was saved in the Leitner box."_qs,
                                                           {.title = u"Well done"_qs}); }},
        {"dialog_confirm", [&] { DialogHelper::showConfirm(u"Do you want to delete this category?"_qs, nop, nop,
                                                           {.title = u"Are you sure?"_qs}); }},
        {"dialog_question", [&] { DialogHelper::showQuestion(nop, nop, nop); }},
        {"dialog_image", [&] { DialogHelper::showImageDialog(std::nullopt, u"A message from the server."_qs, nop,
                                                             u"News"_qs); }},
    };
    for (const auto &k : kinds) {
        k.open();
        // Past the 600 ms opening and the icons' animations.
        const QImage img = shoot(900, 680, QString::fromLatin1(k.name), 1400);
        // The barrier darkens the page: the corner is no longer the plain surface colour.
        EXPECT_FALSE(near(img.pixel(450, 15), kSurface, 4)) << k.name;
        // The white card: its bounding box is centred in the window.
        int left = img.width(), right = -1, top = img.height(), bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (near(img.pixel(x, y), 0xFFFFFFFF, 3)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << k.name << ": no card";
        EXPECT_NEAR((left + right) / 2.0, 450, 4) << k.name;
        EXPECT_NEAR((top + bottom) / 2.0, 340, 4) << k.name;
        EXPECT_GT(right - left, 250) << k.name;
        EXPECT_GT(bottom - top, 120) << k.name;
        ArtDialogState *open = nullptr;
        for (auto *s : window->findChildren<ArtDialogState *>())
            if (!s->isFinished())
                open = s;
        ASSERT_TRUE(open) << k.name;
        open->dismiss();
        waitMs(50);
    }
}

TEST_F(ShellScreens, SnackBarAtTheBottom)
{
    // The window is up before the bar is asked for, and the bar is awaited
    // rather than timed: on a loaded machine the first frame alone can take
    // longer than the bar's three seconds.
    shoot(900, 680, QStringLiteral("snack_bar_before"), 0);
    SnackBarHelper::showErrorSnackbar(u"The network is not available."_qs);
    const QRgb accent = 0xFFC72C41;
    QImage img;
    int inBar = 0;
    waitUntil([&] {
        img = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        inBar = countNear(img, QRect(0, 680 - 140, 900, 140), accent, 6);
        return inBar > 3000;
    }, 10000);
    img.save(shotDir() + QStringLiteral("/snack_bar_error.png"));
    EXPECT_GT(inBar, 3000) << "card above the bottom edge";
    EXPECT_EQ(countNear(img, QRect(0, 0, 900, 400), accent, 6), 0);
}

} // namespace

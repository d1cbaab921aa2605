// The about screen: the addresses its contact buttons hand to the platform
// (caught with QDesktopServices' own handler hook), and the card in a real
// window, before and after the package information, in Persian.

#include <QQmlEngine> // before the registration macros of the headers below

#include "data/local/local_store_fixture.h"
#include "support/future_wait.h"
#include "support/quick_items.h"

#include "app/di/view_model_factory_impl.h"
#include "core/config/constants.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/util/localization.h"
#include "presentation/page/about_us/about_us_view_model.h"

#include <QDesktopServices>
#include <QPromise>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {

// Receives what QDesktopServices would have opened, for every scheme a link may carry.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URL handlers are process-wide and set per scheme. Qt finds the method by the text "handle",
    // so it has to stay a slot of a Q_OBJECT class, and renaming it means changing this string
    // too.
    UrlCatcher()
    {
        for (const char *scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "handle");
    }
    // Takes the handlers off again, so that links opened after this object's life do not go to it.
    ~UrlCatcher() override
    {
        for (const char *scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    void handle(const QUrl &url) { opened << url; }

private:
    // Also holds schemes that no case expects to open, such as "file" and "javascript": a link let
    // through by mistake is then recorded and fails the test instead of reaching the system.
    static constexpr const char *kSchemes[] = {"http", "https", "mailto", "file", "javascript", "ftp"};
};

ContactSettings defaults()
{
    return {QStringLiteral("https://veskplayer.ir/support"), QStringLiteral("https://veskplayer.ir"),
            QStringLiteral("support@veskplayer.ir"),           QStringLiteral("veskplayer"),
            QStringLiteral("veskplayer_group"),                QStringLiteral("veskplayer")};
}

// Already finished when returned, so the link tests never wait for package information.
QFuture<PackageInfo> readyInfo()
{
    return QtFuture::makeReadyFuture(PackageInfo{QStringLiteral("2.3.1"), QStringLiteral("41"),
                                                 QStringLiteral("V E S K Player"), QStringLiteral("vesk-player"),
                                                 QString(), QString()});
}

using Contact = AboutUsViewModel::Contact;

TEST(AboutContactLinks, SettingsBecomeTheAddressesHandedToTheOpener)
{
    struct Case
    {
        const char *name;
        // Edits a copy of the defaults before the view model is built; an empty body keeps them as
        // they are.
        std::function<void(ContactSettings &)> change;
        Contact contact;
        QString opened; // empty: nothing is opened, the error snack bar shows
    };
    // A handle must stay a single path segment, so its special characters are percent-encoded:
    // "a/../b" becomes "a%2F..%2Fb" and cannot climb to another path, and "?" and "#" start no
    // query or fragment. The three Persian letters become six UTF-8 bytes, two for each. Emails
    // and page addresses are refused rather than repaired when they do not fit, as with a second
    // recipient or a missing scheme.
    const Case cases[] = {
        {"channel", [](ContactSettings &) {}, Contact::TelegramChannel, "https://t.me/veskplayer"},
        {"group", [](ContactSettings &) {}, Contact::TelegramGroup, "https://t.me/veskplayer_group"},
        {"instagram", [](ContactSettings &) {}, Contact::Instagram, "https://www.instagram.com/veskplayer"},
        {"handleWithAt", [](ContactSettings &s) { s.telegramChannel = "@vesk"; }, Contact::TelegramChannel,
         "https://t.me/%40vesk"},
        {"handleWithSlash", [](ContactSettings &s) { s.telegramGroup = "a/../b"; }, Contact::TelegramGroup,
         "https://t.me/a%2F..%2Fb"},
        {"handleWithQuery", [](ContactSettings &s) { s.instagram = "x?next=evil#y"; }, Contact::Instagram,
         "https://www.instagram.com/x%3Fnext%3Devil%23y"},
        {"handleWithSpace", [](ContactSettings &s) { s.telegramChannel = "vesk player"; }, Contact::TelegramChannel,
         "https://t.me/vesk%20player"},
        {"persianHandle", [](ContactSettings &s) { s.instagram = QStringLiteral("وسک"); }, Contact::Instagram,
         "https://www.instagram.com/%D9%88%D8%B3%DA%A9"},
        {"email", [](ContactSettings &) {}, Contact::Email, "mailto:support@veskplayer.ir"},
        {"emailWithQuery", [](ContactSettings &s) { s.email = "a@b.org?body=x"; }, Contact::Email, ""},
        {"twoEmails", [](ContactSettings &s) { s.email = "a@b.org,c@d.org"; }, Contact::Email, ""},
        {"website", [](ContactSettings &) {}, Contact::Website, "https://veskplayer.ir"},
        {"websiteWithoutScheme", [](ContactSettings &s) { s.website = "veskplayer.ir"; }, Contact::Website, ""},
        {"supportPage", [](ContactSettings &) {}, Contact::SupportPage, "https://veskplayer.ir/support"},
        {"supportFile", [](ContactSettings &s) { s.supportPage = "file:///x"; }, Contact::SupportPage, ""},
        {"websiteScript", [](ContactSettings &s) { s.website = "javascript:x"; }, Contact::Website, ""},
        {"websiteRelative", [](ContactSettings &s) { s.website = "/etc/passwd"; }, Contact::Website, ""},
        {"emptyHandle", [](ContactSettings &s) { s.telegramChannel = ""; }, Contact::TelegramChannel, ""},
    };
    SnackBarRecorder snacks;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContactSettings settings = defaults();
        c.change(settings);
        // Made anew in each pass, so its list starts empty. It is destroyed at the end of the
        // pass, before the next catcher registers for the same schemes.
        UrlCatcher catcher;
        // The recorder outlives the passes, so the snack bars of the previous case have to go.
        snacks.shown.clear();
        // No opener is passed, so the view model uses its default one, whose calls end in the
        // catcher.
        AboutUsViewModel vm(AboutUsData{}, settings, readyInfo);
        const bool ok = vm.open(c.contact);
        if (c.opened.isEmpty()) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(catcher.opened.isEmpty());
            // ASSERT, because the next line reads element 0.
            ASSERT_EQ(snacks.shown.size(), 1);
            EXPECT_EQ(snacks.shown[0].kind, SnackBarContentType::failure);
        } else {
            EXPECT_TRUE(ok);
            ASSERT_EQ(catcher.opened.size(), 1);
            // FullyEncoded keeps the escapes. The default form would turn "%D9%88" back into a
            // Persian letter and no longer match the expected text.
            EXPECT_EQ(catcher.opened[0].toString(QUrl::FullyEncoded), c.opened);
            EXPECT_TRUE(snacks.shown.isEmpty());
        }
    }
}

TEST(AboutContactLinks, ALinkThePlatformCannotOpenShowsTheErrorSnackBar)
{
    SnackBarRecorder snacks;
    QList<QUrl> tried;
    // The fourth argument replaces the opener; returning false plays a platform that has no
    // program for the link.
    AboutUsViewModel vm(AboutUsData{}, defaults(), readyInfo, [&](const QUrl &url) {
        tried << url;
        return false;
    });
    EXPECT_FALSE(vm.open(Contact::Website));
    // The opener is asked once, with no second try after the refusal.
    EXPECT_EQ(tried.size(), 1);
    ASSERT_EQ(snacks.shown.size(), 1);
    EXPECT_EQ(snacks.shown[0].kind, SnackBarContentType::failure);
}

// The card waits for the package information before its version line, and
// keeps the handles left to right in the Persian layout.
TEST(AboutScreen, VersionLineAfterThePackageInformationAndHandlesLeftToRight)
{
    isDesktopApp = true;
    // One instance serves the whole process, so an earlier test may have loaded it already; init()
    // runs only when that is not so.
    auto &l10n = Localization::instance();
    if (!l10n.isLoaded())
        l10n.init(QStringLiteral(VESK_BINARY_DIR "/bin/assets/translations"), std::nullopt, {});
    ASSERT_TRUE(waitUntil([&] { return l10n.isLoaded(); }, 20000));
    ASSERT_TRUE(waitFor(l10n.switchToPersian()));

    // Started but without a result, which holds the page in its waiting state until the test
    // delivers one. It is shared because QPromise can only be moved, while the factory's lambdas
    // must be copyable.
    auto pending = std::make_shared<QPromise<PackageInfo>>();
    pending->start();
    auto &c = ServiceLocator::instance();
    c.reset();
    c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
    auto router = std::make_shared<AppRouter>();
    c.registerSingleton<AppRouter>(router);
    c.registerFactory<AboutUsViewModel>([pending](ServiceLocator &) {
        return std::make_shared<AboutUsViewModel>(AboutUsData{}, defaults(), [pending] { return pending->future(); });
    });
    // The route is set before the window exists, so the host finds the about page as its current
    // location.
    router->go(QStringLiteral("/aboutUs"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // Mirroring is bound to Strings.isRtl and childrenInherit passes it down, so Persian flips the
    // page inside the host as well.
    component.setData(R"(
import QtQuick
import Vesk
Window {
    width: 900; height: 900
    PageHost {
        anchors.fill: parent; shellPages: true
        LayoutMirroring.enabled: Strings.isRtl
        LayoutMirroring.childrenInherit: true
    }
}
)",
                      QUrl(QStringLiteral("qrc:/about_test/Root.qml")));
    // create() gives null on a QML error, and the cast gives null if the root is not a window; the
    // assertion then prints the component's errors.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->show();
    auto named = [&](const char *name) { return findNamed(window->contentItem(), QLatin1String(name)); };
    ASSERT_TRUE(waitUntil([&] { return named("aboutAppName") != nullptr; }, 20000));
    QQuickItem *version = named("aboutVersion");
    ASSERT_TRUE(version);
    // The item exists from the start and is only hidden, so the same pointer can be watched until
    // the information arrives.
    EXPECT_FALSE(version->isVisible());
    QQuickItem *build = named("aboutBuild");
    ASSERT_TRUE(build);
    EXPECT_FALSE(build->isVisible());

    pending->addResult(PackageInfo{QStringLiteral("2.3.1"), QStringLiteral("41"), QStringLiteral("V E S K Player"),
                                   QStringLiteral("vesk-player"), QString(), QString()});
    pending->finish();
    ASSERT_TRUE(waitUntil([&] { return version->isVisible(); }));
    EXPECT_EQ(version->property("text").toString(), "V2.3.1");
    ASSERT_TRUE(build->isVisible()) << "the build's own number shows under the version";
    EXPECT_EQ(build->property("text").toString(), Strings::build_number().arg(QStringLiteral("41")));
    // Not covered by the line above: if the translation lost its place marker, arg() would leave
    // both sides equally without the number, and only this check would fail.
    EXPECT_TRUE(build->property("text").toString().contains(QStringLiteral("41")));

    QQuickItem *channel = named("contactTelegramChannel");
    ASSERT_TRUE(channel);
    QQuickItem *subText = findNamed(channel, QStringLiteral("contactSubText"));
    ASSERT_TRUE(subText);
    // U+200E is the left-to-right mark. Without it the "@", which has no direction of its own,
    // would move to the other end of the handle in a right-to-left line.
    EXPECT_EQ(subText->property("text").toString(), QStringLiteral("\u200E@veskplayer"));
    // The effective alignment includes mirroring, whereas horizontalAlignment would give only the
    // value that was set.
    EXPECT_EQ(subText->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    // The button's title row reads left to right, the label before its handle, though the
    // button itself (its icon first) follows the page to the right.
    QQuickItem *titleRow = findNamed(channel, QStringLiteral("contactTitleRow"));
    ASSERT_TRUE(titleRow);
    ASSERT_FALSE(titleRow->childItems().isEmpty());
    QQuickItem *label = titleRow->childItems().first();
    EXPECT_EQ(label->property("text").toString(), Strings::telegram_channel());
    // Positions are read once the handle shows and the row has placed it.
    ASSERT_TRUE(waitUntil([&] { return subText->isVisible(); })) << "the handle is not shown";
    // Positioners and layouts place their children in the polish step, so coordinates read earlier
    // could be stale.
    ASSERT_TRUE(waitForPolish(window.get())) << "the page is not laid out";
    const auto sceneLeft = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).x(); };
    // The 1 allows for rounding: a label at 300 that is 80 wide ends at 380, so the handle must
    // start to the right of 379.
    EXPECT_LT(sceneLeft(label) + label->width(), sceneLeft(subText) + 1) << "the label stands after its handle";
    // The icon is the first child of the row's parent; mirrored, the first child stands furthest
    // right and so has the larger x.
    QQuickItem *icon = titleRow->parentItem()->childItems().first();
    EXPECT_GT(sceneLeft(icon), sceneLeft(titleRow)) << "the icon is not at the right, in front";

    // The header's title is whole in the page of the smallest window.
    QQuickItem *title = named("pageTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), Strings::about_app());
    window->resize(544, 900);
    // A width of 0 would mean the title has no size yet. The polish wait follows because
    // truncation depends on the final width.
    ASSERT_TRUE(waitUntil([&] { return title->width() > 0 && title->width() < 544; }));
    ASSERT_TRUE(waitForPolish(window.get())) << "the narrow page is not laid out";
    EXPECT_FALSE(title->property("truncated").toBool()) << title->property("text").toString().toStdString();

    // The window goes first, while the router and factories its page uses are still registered.
    // English is then restored because the localization outlives this test.
    window.reset();
    c.reset();
    ASSERT_TRUE(waitFor(l10n.setLocale(QStringLiteral("en_US"))));
}

} // namespace

#include "about_us_test.moc"

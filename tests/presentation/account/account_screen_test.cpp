// The account screen in a real window: the account read from the token in the
// secure store, the presenter button behind its permission, and the logout.

#include "presentation/resource/strings.h"
#include "presentation/auth/account_stack.h"
#include "presentation/auth/page_window.h"

#include "core/authorize/permission_provider.h"
#include "core/navigation/route_guard.h"
#include "core/navigation/route_table.h"
#include "core/util/dialog_helper.h"
#include "presentation/page/account/account_view_model.h"
#include "widget/common/dialog/dialog_presenter.h"

#include <gtest/gtest.h>

namespace {

using namespace account_test;

// Drives the account page through a window whose pages take their view models from the service
// container, which each case fills in SetUp and empties in TearDown. openAs stores a login, sends
// the router to the page and waits until the view model has read the account. The cases then click
// items and compare the page, the dialogs, the stored tokens and the requests the fake server
// received. The provider is a member read late, so a case can put another one in its place before
// it opens the page.
class AccountScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This resets the container before filling it, so it has to come first: registrations made
        // earlier would be dropped.
        stack.registerViewModels();
        auto &c = ServiceLocator::instance();
        auto storage = stack.storage;
        auto tokens = stack.tokenRepository;
        // The refresh callback discards the Either, so the provider learns that a refresh ended
        // but not whether it succeeded.
        provider = std::make_shared<PermissionProvider>(
            [storage] { return storage->jwtToken(); },
            [tokens] { return tokens->refreshAuthToken().then([](const RefreshAuthTokenEither &) {}); });
        c.registerSingleton<PermissionProvider>(provider);
        // The provider member is read when a view model is created, not here at registration. The
        // copy in p then keeps that provider alive for the view model, even if the member is
        // replaced later.
        c.registerFactory<AccountViewModel>([this](ServiceLocator &) {
            auto p = provider;
            return std::make_shared<AccountViewModel>([p] { return p->getAccountInfo(); }, stack.authRepository,
                                                      stack.router);
        });
        dialogs = std::make_unique<DialogPresenter>();
        window = std::make_unique<PageWindow>(stack.router);
    }
    void TearDown() override
    {
        // The window goes while the container is still filled, and the container is emptied before
        // the stack is destroyed, because its factories hold pointers to this fixture and to the
        // stack.
        window.reset();
        dialogs.reset();
        ServiceLocator::instance().reset();
    }

    // Returns null when the page does not show, so callers assert on the result. A timeout of the
    // second wait is not reported here; it shows up in the caller's checks of the fields. Waiting
    // for the name as well keeps an idle but still empty view model from counting as loaded.
    ScreenState *openAs(const FakeAccounts::Account &account)
    {
        stack.logIn(account);
        stack.router->go(QStringLiteral("/account"));
        ScreenState *page = window->waitForPage(QStringLiteral("/account"));
        if (page)
            waitUntil([&] { return !page->viewModel()->isLoading() && field("accountName") == account.name; }, 20000);
        return page;
    }
    // The page shows its values as placeholders of disabled fields, so the text property would not
    // give them. Call it only while the page holds the named item.
    QString field(const char *name) const { return window->item(name)->property("placeholderText").toString(); }
    // Null when there is no dialog and also when the top one is of another type.
    ArtDialogState *topDialog() const { return qobject_cast<ArtDialogState *>(dialogs->top()); }

    // Declared before the stack and so destroyed after it: a message raised while the stack goes
    // still finds its messenger.
    SnackBars snacks;
    AccountStack stack;
    std::shared_ptr<PermissionProvider> provider;
    std::unique_ptr<DialogPresenter> dialogs;
    std::unique_ptr<PageWindow> window;
};

TEST_F(AccountScreenTest, ShowsTheAccountAndThePresenterButtonByPermission)
{
    struct Case
    {
        const char *name;
        QString username;
        QList<int> permissions;
        QString contact;
        bool presenterButton;
    };
    // 1000100 is in both rows and 1000101 only in the second, so the button has to depend on
    // 1000101 and not on having some permission.
    const Case cases[] = {
        {"a mobile account without the permission", "09121234567", {1000100}, "09121234567", false},
        {"an e-mail account, a presenter", "sara@example.org", {1000101, 1000100}, "sara@example.org", true},
    };
    for (const Case &c : cases) {
        auto &account = stack.accounts.addAccount(QStringLiteral("Sara Ahmadi"), c.username, QStringLiteral("password1"),
                                                  c.permissions);
        ASSERT_TRUE(openAs(account)) << c.name;
        EXPECT_EQ(field("accountName"), QStringLiteral("Sara Ahmadi")) << c.name;
        EXPECT_EQ(field("accountContact"), c.contact) << c.name;
        EXPECT_FALSE(window->item("accountName")->isEnabled()) << "nothing can be typed";
        auto *gate = window->item("presenterGate");
        ASSERT_TRUE(gate);
        // One wait serves both outcomes. With the permission the button has up to 20 seconds to
        // appear; without it, it must stay absent for 500 ms, and the wait returning false is the
        // pass.
        EXPECT_EQ(waitUntil([&] { return window->item("presenterButton") != nullptr; }, c.presenterButton ? 20000 : 500),
                  c.presenterButton)
            << c.name;
        if (c.presenterButton) {
            window->click(window->item("presenterButton"));
            ASSERT_TRUE(window->waitForPage(QStringLiteral("/presenter"))) << c.name;
            EXPECT_EQ(stack.router->stack().size(), 2) << "pushed over the account";
        }
        // Both rows use the same name, so a page left from the first row could satisfy openAs's
        // wait before the second account is read. Leaving the page prevents that.
        stack.router->go(QStringLiteral("/404"));
    }
}

TEST_F(AccountScreenTest, MobileIsShownOverEmail)
{
    // A token naming both.
    auto &account = stack.accounts.addAccount(QStringLiteral("Ali"), QStringLiteral("09121234567"), QStringLiteral("password1"));
    // Written by hand because an account has a single username, which cannot give both a mobile
    // and an e-mail.
    QJsonObject claims{{"id", account.id}, {"isVerified", "True"}, {"name", "Ali"},
                       {"mobile", "09121234567"}, {"email", "ali@example.org"}, {"permissions", "[]"}};
    // Stored piece by piece instead of through logIn, which would store the account's own token
    // and lose these claims.
    await(stack.storage->setUserId(account.id));
    await(stack.storage->setJwtToken(FakeApiServer::makeToken(3600, claims)));
    await(stack.storage->setRefreshToken(QStringLiteral("refresh-ali")));
    stack.router->go(QStringLiteral("/account"));
    ASSERT_TRUE(window->waitForPage(QStringLiteral("/account")));
    ASSERT_TRUE(waitUntil([&] { return field("accountName") == QLatin1String("Ali"); }, 20000));
    EXPECT_EQ(field("accountContact"), QStringLiteral("09121234567"));
}

TEST_F(AccountScreenTest, ExitAsksFirstAndLogsOutOnConfirm)
{
    auto &account = stack.accounts.addAccount(QStringLiteral("Sara"), QStringLiteral("09121234567"), QStringLiteral("password1"));
    ASSERT_TRUE(openAs(account));

    window->click(window->item("exitButton"));
    ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }, 5000));
    EXPECT_EQ(topDialog()->title(), Strings::are_you_sure());
    EXPECT_EQ(topDialog()->text(), Strings::dialog_exit_message());
    EXPECT_EQ(topDialog()->confirmText(), Strings::exit());
    EXPECT_EQ(topDialog()->cancelText(), Strings::cancel());
    EXPECT_FALSE(window->top()->viewModel()->isLoading()) << "the dialog is not awaited";
    topDialog()->cancel();
    // Gives a logout started by mistake time to reach the server or the router; checked at once,
    // the next lines could pass too early.
    server_test::spin(200);
    EXPECT_EQ(stack.router->location(), QStringLiteral("/account"));
    EXPECT_TRUE(stack.jwt().has_value());
    EXPECT_EQ(stack.server.countOf(QStringLiteral("/api/client/logout")), 0);

    window->click(window->item("exitButton"));
    // The cancelled dialog may still be on top, so the wait asks for one that is not finished;
    // otherwise confirm could go to the old one.
    ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr && !topDialog()->isFinished(); }, 5000));
    topDialog()->confirm();
    ASSERT_TRUE(window->waitForPage(RouteTable::locationOf(QStringLiteral("auth_login"), {})));
    EXPECT_FALSE(stack.jwt().has_value());
    EXPECT_FALSE(stack.refresh().has_value());
    EXPECT_FALSE(stack.userId().has_value());
    // An assertion, because first() below needs a non-empty list.
    ASSERT_EQ(stack.server.countOf(QStringLiteral("/api/client/logout")), 1);
    const FakeRequest logout = stack.server.requestsTo(QStringLiteral("/api/client/logout")).first();
    // logIn stored this value, so the body must carry the refresh token as it was before the
    // logout cleared it.
    EXPECT_EQ(logout.json().value("refreshToken").toString(), QStringLiteral("refresh-of-") + account.id);
    EXPECT_FALSE(logout.hasHeader("Authorization"));
}

// A keyring that does not answer for a while, over the real one: the sign-in
// stays, the page says it could not be read, and trying again reads it anew.
class HiccupStore : public SecureCredentialStore
{
public:
    using SecureCredentialStore::SecureCredentialStore;
    // Refusing gives a failed future, not an empty optional, since an empty value is how a
    // signed-out store reads.
    QFuture<std::optional<QString>> read(const QString &key) override
    {
        if (answering)
            return SecureCredentialStore::read(key);
        ++refused;
        return vesk_future::failedWith<std::optional<QString>>(SecureStoreUnavailable("the keyring did not answer"));
    }
    bool answering = false;
    // Lets the case prove that the page's reads really went through this store.
    int refused = 0;
};

TEST_F(AccountScreenTest, AnUnreadableStoreKeepsTheSignInAndSaysSo)
{
    auto &account = stack.accounts.addAccount(QStringLiteral("Sara"), QStringLiteral("09121234567"), QStringLiteral("password1"));
    stack.logIn(account);
    // The program as it starts: nothing of the store in memory yet, and the guard on the way.
    auto store = std::make_shared<HiccupStore>(stack.service);
    // Uses the stack's service name, so it sees the login stored above, but through a helper that
    // has read nothing so far.
    auto helper = std::make_shared<SecureStorageHelper>(store);
    provider = std::make_shared<PermissionProvider>([helper] { return helper->jwtToken(); },
                                                    [] { return vesk_future::readyVoid(); });
    // Both places are needed: the view model factory takes the member, while the route guard asks
    // the container.
    ServiceLocator::instance().registerSingleton<PermissionProvider>(provider);
    stack.router->setRedirect(routeGuard);

    stack.router->go(QStringLiteral("/account"));
    ASSERT_TRUE(window->waitForPage(QStringLiteral("/account"))) << "no sign-in form in place of the account";
    ASSERT_TRUE(waitUntil([&] { return window->item("signInUnreadable")->isVisible(); }, 20000));
    EXPECT_FALSE(window->item("exitButton")->isVisible());
    EXPECT_GT(store->refused, 0);
    const auto stored = stack.jwt();
    // A separate helper over a plain store, so the answer comes from the keyring and not from
    // anything the stack's helper may keep.
    SecureStorageHelper keyring(std::make_shared<SecureCredentialStore>(stack.service));
    EXPECT_TRUE(stored.has_value());
    EXPECT_EQ(await(keyring.jwtToken(), AccountStack::kKeyringMs), stored) << "nothing is deleted";

    // Only the flag changes, so the recovery has to come from the retry button on the same page.
    store->answering = true;
    window->click(window->item("retryButton"));
    ASSERT_TRUE(waitUntil([&] { return field("accountName") == account.name; }, 20000)) << "read again";
    EXPECT_FALSE(window->item("signInUnreadable")->isVisible());
    EXPECT_TRUE(window->item("exitButton")->isVisible());
}

} // namespace

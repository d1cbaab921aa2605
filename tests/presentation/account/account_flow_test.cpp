// The learner's whole account road through the real pages, the real route
// guard and permission provider, the fake server's accounts and the secure
// store: sign up, verify with the code typed in Persian digits, see the
// account, log out, log in again; then forget the password, reset it and land
// on the account. Each verified flow's page pops back to "/auth" under it, which
// the route guard sends on to the account.

#include "presentation/auth/account_stack.h"
#include "presentation/auth/page_window.h"

#include "core/authorize/permission_provider.h"
#include "core/navigation/route_guard.h"
#include "core/navigation/route_table.h"
#include "presentation/resource/strings.h"
#include "presentation/page/account/account_view_model.h"
#include "widget/common/dialog/dialog_presenter.h"

#include <gtest/gtest.h>

namespace {

using namespace account_test;

QString toPersianDigits(const QString &latin)
{
    QString out;
    for (const QChar ch : latin)
        out += ch.isDigit() ? QChar(0x06F0 + ch.digitValue()) : ch;
    return out;
}

class AccountFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stack.registerViewModels();
        auto provider = stack.guardRoutes();
        auto &c = ServiceLocator::instance();
        c.registerFactory<AccountViewModel>([this, provider](ServiceLocator &) {
            return std::make_shared<AccountViewModel>([provider] { return provider->getAccountInfo(); },
                                                      stack.authRepository, stack.router);
        });
        dialogs = std::make_unique<DialogPresenter>();
        window = std::make_unique<PageWindow>(stack.router);
    }
    void TearDown() override
    {
        window.reset();
        dialogs.reset();
        ServiceLocator::instance().reset();
    }

    ScreenState *page(const char *name) { return window->waitForPage(RouteTable::locationOf(QString::fromLatin1(name), {})); }
    void fill(const char *field, const QString &text)
    {
        QQuickItem *input = window->item(field);
        ASSERT_TRUE(input) << field;
        ASSERT_TRUE(window->fill(input, text)) << field;
    }
    // Follows a link row to its page, pressing again if a press was lost; the
    // link is looked up afresh each time, as the page it lies on goes once followed.
    void follow(const char *link, const char *to)
    {
        const QString target = RouteTable::locationOf(QString::fromLatin1(to), {});
        for (int attempt = 0; attempt < 5 && stack.router->location() != target; ++attempt) {
            if (QQuickItem *item = window->item(link))
                window->click(item);
            waitUntil([&] { return stack.router->location() == target; }, 4000);
        }
        ASSERT_TRUE(page(to)) << link;
    }
    // Presses the form's submit until the server is asked (a press the page
    // was not ready for is lost); the submit is disabled while a request runs.
    void submitTo(const char *path)
    {
        const QString to = QString::fromLatin1(path);
        const int before = stack.server.countOf(to);
        ASSERT_TRUE(window->clickUntil(window->item("authSubmit"), [&] { return stack.server.countOf(to) > before; }))
            << "no request to " << path;
    }
    // Types the code a box at a time. Each box is tapped first (which also
    // clears it), so the flow does not hang on the focus moving by itself on a
    // loaded machine; the boxes' own focus steps are the code-box test's.
    void typeCode(const QString &code)
    {
        for (int i = 0; i < code.size(); ++i) {
            QQuickItem *box = window->item(QStringLiteral("codeBox%1").arg(i).toLatin1().constData());
            ASSERT_TRUE(box) << "box " << i;
            bool typed = false;
            for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
                window->click(box);
                if (!waitUntil([&] { return window->focused() == box || box->hasFocus(); }, 5000))
                    continue;
                window->type(code.mid(i, 1));
                typed = waitUntil([&] { return box->property("text").toString() == code.mid(i, 1); }, 5000);
            }
            ASSERT_TRUE(typed) << "box " << i;
        }
    }
    QString shown(const char *field) const { return window->item(field)->property("placeholderText").toString(); }
    bool onAccountOf(const QString &name)
    {
        return window->waitForPage(QStringLiteral("/account"))
            && waitUntil([&] { return shown("accountName") == name; }, 20000);
    }

    SnackBars snacks;
    AccountStack stack;
    std::unique_ptr<DialogPresenter> dialogs;
    std::unique_ptr<PageWindow> window;
};

TEST_F(AccountFlowTest, SignUpVerifyLogOutLogIn)
{
    const QString mobile = QStringLiteral("09127654321");
    stack.router->go(QStringLiteral("/account"));
    ASSERT_TRUE(page("auth_login")) << "not logged in: the guard sends the account to the login";
    follow("authLink_auth_signup", "auth_signup");
    fill("nameInput", QStringLiteral("Sara Ahmadi"));
    fill("userNameInput", mobile);
    fill("passwordInput", QStringLiteral("password1"));
    submitTo("/api/client/signup");

    ASSERT_TRUE(page("auth_verify"));
    const QString code = stack.accounts.codeOf(mobile);
    ASSERT_EQ(code.size(), 6);
    typeCode(toPersianDigits(code));
    submitTo("/api/client/signupVerify");
    // Verified: back to "/auth", which the guard sends on to the account.
    ASSERT_TRUE(onAccountOf(QStringLiteral("Sara Ahmadi")));
    EXPECT_EQ(shown("accountContact"), mobile);
    EXPECT_TRUE(snacks.shown.contains(QStringLiteral("success:") + Strings::login_success()));

    window->click(window->item("exitButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogs->top() != nullptr; }, 5000));
    qobject_cast<ArtDialogState *>(dialogs->top())->confirm();
    ASSERT_TRUE(page("auth_login"));
    EXPECT_FALSE(stack.jwt().has_value());

    fill("userNameInput", toPersianDigits(mobile));
    fill("passwordInput", QStringLiteral("password1"));
    submitTo("/api/client/login");
    ASSERT_TRUE(onAccountOf(QStringLiteral("Sara Ahmadi")));
    EXPECT_TRUE(stack.jwt().has_value());
}

TEST_F(AccountFlowTest, ForgottenPasswordResetThenAccount)
{
    stack.accounts.addAccount(QStringLiteral("Reza"), QStringLiteral("reza@example.org"), QStringLiteral("oldpassword"));
    stack.router->go(QStringLiteral("/auth"));
    ASSERT_TRUE(page("auth_login"));
    follow("authLink_auth_forgetPassword", "auth_forgetPassword");
    fill("userNameInput", QStringLiteral("reza@example.org"));
    submitTo("/api/client/forgetPassword");

    ASSERT_TRUE(page("auth_resetPassword"));
    EXPECT_TRUE(snacks.shown.contains(QStringLiteral("success:") + Strings::success_message_send_code()));
    typeCode(stack.accounts.codeOf(QStringLiteral("reza@example.org")));
    fill("newPasswordInput", QStringLiteral("newpassword"));
    submitTo("/api/client/resetPassword");
    ASSERT_TRUE(onAccountOf(QStringLiteral("Reza")));
    EXPECT_EQ(shown("accountContact"), QStringLiteral("reza@example.org"));
    EXPECT_EQ(stack.accounts.byUsername(QStringLiteral("reza@example.org"))->password, QStringLiteral("newpassword"));
}

} // namespace

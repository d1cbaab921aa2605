// The five account pages in a real window with real key and mouse events,
// against the fake server's accounts.

#include "presentation/auth/account_stack.h"
#include "presentation/auth/page_window.h"

#include "core/navigation/route_table.h"
#include "core/util/localization.h"
#include "presentation/page/auth/code_countdown.h"
#include "presentation/resource/strings.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPromise>

#include <gtest/gtest.h>

namespace {

using namespace account_test;

// TextInput's echo modes as QML reads them.
constexpr int kEchoNormal = 0;
constexpr int kEchoPassword = 2;

// Opens the account pages through the router, works them with typed keys and clicks, and compares
// what their items show with what the fake server received. Each case has its own stack, so
// requests and stored ids do not carry over. The helpers look things up on the page now on top, so
// a pointer taken from them belongs to that page and has to be fetched again after moving to
// another.
class AuthPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the window, whose pages take their view models from the container.
        stack.registerViewModels();
        window = std::make_unique<PageWindow>(stack.router);
    }
    void TearDown() override
    {
        // The pages go first, then the container, whose factories point into the stack; the stack
        // itself is destroyed only after TearDown.
        window.reset();
        ServiceLocator::instance().reset();
    }

    // Opens an account page as the flow does: replacing the page on top with
    // the record handed on.
    ScreenState *open(const char *name, const AuthData &record = {})
    {
        stack.router->go(RouteTable::locationOf(QString::fromLatin1(name), {}), QVariant::fromValue(record));
        return window->waitForPage(RouteTable::locationOf(QString::fromLatin1(name), {}));
    }
    AuthViewModel *vm() const { return qobject_cast<AuthViewModel *>(window->top()->viewModel()); }
    QString text(const char *objectName) const { return window->item(objectName)->property("text").toString(); }
    // item() takes a C string; the temporary byte array behind it lives until the call has
    // returned.
    QQuickItem *box(int i) const { return window->item(QStringLiteral("codeBox%1").arg(i).toLatin1().constData()); }
    // The page exposes its countdown as an object property. A page without one gives an invalid
    // variant, and so a null pointer.
    CodeCountdown *countdown() const { return qobject_cast<CodeCountdown *>(window->top()->property("countdown").value<QObject *>()); }

    SnackBars snacks;
    AccountStack stack;
    std::unique_ptr<PageWindow> window;
};

TEST_F(AuthPagesTest, AuthLandsOnTheLoginPageAfterItsFirstFrame)
{
    stack.router->go(QStringLiteral("/auth"));
    ASSERT_TRUE(window->waitForPage(RouteTable::locationOf(QStringLiteral("auth_login"), {})));
    // The login stands on "/auth", which a verified login pops back to; the flow's own pages
    // replace one another.
    QStringList paths;
    for (const auto &page : stack.router->stack())
        paths << page.match.path;
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/auth"), QStringLiteral("/auth/auth_login")}));
}

TEST_F(AuthPagesTest, CodeBoxesTakeOneDigitAndMoveTheFocus)
{
    ASSERT_TRUE(open("auth_verify"));
    ASSERT_TRUE(box(0));
    // Keys go to the item that has the focus, so typing may start only once the first box has it.
    ASSERT_TRUE(waitUntil([&] { return window->focused() == box(0); }))
        << "the first box has the focus, not " << (window->focused() ? window->focused()->metaObject()->className() : "none")
        << " " << (window->focused() ? window->focused()->objectName().toStdString() : "");

    struct Step
    {
        const char *name;
        QString typed;      // text typed, or "" with a key
        // Used only when typed is empty; the other steps fill it with Key_unknown.
        Qt::Key key;
        int box;            // box expected to hold `content` afterwards
        QString content;
        int focusAfter;
    };
    // The steps build on one another: each starts with the focus and the digits the step before
    // left. The refused "a" leaves box 1 empty and focused, so the Persian digit lands there. The
    // refused "7" leaves the "6" in the last box, which Backspace then empties, moving the focus
    // to box 4.
    const Step steps[] = {
        {"a digit moves on", "1", Qt::Key_unknown, 0, "1", 1},
        {"a letter is refused", "a", Qt::Key_unknown, 1, "", 1},
        {"a Persian digit is taken", QString::fromUtf8("۲"), Qt::Key_unknown, 1, QString::fromUtf8("۲"), 2},
        {"third box", "3", Qt::Key_unknown, 2, "3", 3},
        {"fourth box", "4", Qt::Key_unknown, 3, "4", 4},
        {"fifth box", "5", Qt::Key_unknown, 4, "5", 5},
        {"the last box keeps the focus", "6", Qt::Key_unknown, 5, "6", 5},
        {"a second digit is refused", "7", Qt::Key_unknown, 5, "6", 5},
        {"deleting moves back", "", Qt::Key_Backspace, 5, "", 4},
    };
    for (const Step &s : steps) {
        if (s.typed.isEmpty())
            window->key(s.key);
        else
            window->type(s.typed);
        EXPECT_TRUE(waitUntil([&] { return box(s.box)->property("text").toString() == s.content; }, 5000))
            << s.name << ": " << box(s.box)->property("text").toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return window->focused() == box(s.focusAfter); }, 5000)) << s.name;
    }

    // A tap on a filled box clears it, and the focus stays there.
    window->click(box(2));
    EXPECT_TRUE(waitUntil([&] { return box(2)->property("text").toString().isEmpty(); }, 5000));
    EXPECT_EQ(window->focused(), box(2));
    window->type(QStringLiteral("9"));
    EXPECT_TRUE(waitUntil([&] { return box(2)->property("text").toString() == QLatin1String("9"); }, 5000));
    // The last box was emptied by the Backspace step. With 8 in it the boxes read 1, ۲, 9, 4, 5,
    // 8, which gives the 129458 expected in the request.
    window->click(box(5));
    window->type(QStringLiteral("8"));

    // The code is sent with Latin digits; the server refuses it, the digits stay.
    stack.accounts.addAccount(QStringLiteral("Sara"), QStringLiteral("09121234567"), QStringLiteral("password1"), {}, false);
    await(stack.storage->setUserId(QStringLiteral("client-1")));
    window->click(window->item("authSubmit"));
    ASSERT_TRUE(waitUntil([&] { return stack.server.countOf(QStringLiteral("/api/client/signupVerify")) == 1; }, 20000));
    EXPECT_EQ(stack.server.requestsTo(QStringLiteral("/api/client/signupVerify")).first().json().value("verifyCode").toString(),
              QStringLiteral("129458"));
    ASSERT_TRUE(waitUntil([&] { return window->item("authErrorLine")->isVisible(); }, 20000));
    EXPECT_EQ(text("authErrorLine"), QStringLiteral("* The code is wrong"));
    EXPECT_EQ(box(0)->property("text").toString(), QStringLiteral("1"));
}

TEST_F(AuthPagesTest, AnEmptyBoxBlocksTheSubmit)
{
    ASSERT_TRUE(open("auth_verify"));
    ASSERT_TRUE(waitUntil([&] { return window->focused() == box(0); }));
    window->type(QStringLiteral("1"));
    // Waits for the focus to move; typed too early, the second digit would go to the first box,
    // which is full and refuses it.
    ASSERT_TRUE(waitUntil([&] { return window->focused() == box(1); }));
    window->type(QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] { return box(1)->property("text").toString() == QLatin1String("2"); }));
    window->click(window->item("authSubmit"));
    // Time for a request that should not be sent to show up.
    server_test::spin(200);
    EXPECT_EQ(stack.server.countOf(QStringLiteral("/api/client/signupVerify")), 0);
    EXPECT_FALSE(window->item("authErrorLine")->isVisible()) << "only the boxes' borders show it";
    // Zero-based positions: boxes 0 and 1 hold digits, the other four are marked.
    EXPECT_EQ(window->item("codeRow")->property("invalid").toList(), (QVariantList{2, 3, 4, 5}));
}

TEST_F(AuthPagesTest, PasswordsAreHiddenUntilTheirButtonIsPressed)
{
    // Each page with the prefix of its password items; the input and the button are found by
    // adding "Input" and "Visibility" to it.
    const std::pair<const char *, const char *> pages[] = {
        {"auth_login", "password"}, {"auth_signup", "password"}, {"auth_resetPassword", "newPassword"}};
    for (const auto &[page, field] : pages) {
        ASSERT_TRUE(open(page)) << page;
        const QByteArray input = QByteArray(field) + "Input";
        const QByteArray button = QByteArray(field) + "Visibility";
        // Looks the input up on each call, so the waits below read the current mode and not one
        // taken before the click.
        auto echo = [&] { return window->item(input.constData())->property("echoMode").toInt(); };
        EXPECT_EQ(echo(), kEchoPassword) << page;
        window->click(window->item(button.constData()));
        EXPECT_TRUE(waitUntil([&] { return echo() == kEchoNormal; }, 5000)) << page;
        window->click(window->item(button.constData()));
        EXPECT_TRUE(waitUntil([&] { return echo() == kEchoPassword; }, 5000)) << page;
    }
}

TEST_F(AuthPagesTest, CountdownAndResend)
{
    for (const char *page : {"auth_verify", "auth_resetPassword"}) {
        QElapsedTimer opened;
        // Started before the page opens, so it covers at least the time the countdown has run.
        // That makes it an upper bound: if 2300 ms have passed, at most 2 + 1 = 3 seconds may have
        // been counted.
        opened.start();
        ASSERT_TRUE(open(page));
        await(stack.storage->setUserId(QStringLiteral("client-1")));
        CodeCountdown *timer = countdown();
        ASSERT_TRUE(timer);
        // It starts at 240 with the page and has counted a second for each that passed since.
        const int counted = 240 - timer->remainingSeconds();
        EXPECT_GE(counted, 0) << page;
        EXPECT_LE(counted, opened.elapsed() / 1000 + 1) << page;
        EXPECT_TRUE(timer->running());

        // Each start is one above the value shown, because the tick takes a second off first: 241
        // shows 240 as " 04:00 ", 62 shows 61 as " 01:01 ", and 1 reaches 0, where the text gives
        // way to the resend link.
        const std::pair<int, const char *> moments[] = {{241, " 04:00 "}, {62, " 01:01 "}, {1, ""}};
        for (const auto &[before, shown] : moments) {
            timer->setRemainingForTest(before);
            // Ticking by hand tests the whole range without waiting four minutes.
            timer->tick();
            const bool counting = *shown != '\0';
            EXPECT_EQ(window->item("countdownText")->isVisible(), counting) << page << " " << before;
            EXPECT_EQ(window->item("resendLink")->isVisible(), !counting) << page << " " << before;
            if (counting)
                EXPECT_EQ(text("countdownText"), QString::fromLatin1(shown)) << page;
        }
        // The loop ended with the count at 0; whether the timer has stopped is checked only after
        // this further tick.
        timer->tick();
        EXPECT_FALSE(timer->running()) << "at 0 the timer stops";

        // A refused resend keeps the link and says why.
        stack.server.on("POST", "/api/client/ResendVerifyCode", [](const FakeRequest &) {
            // A refusal with a message; the page shows that message behind "* ".
            return FakeReply::envelope(QJsonValue(), false, QStringLiteral("Too many codes"));
        });
        window->click(window->item("resendLink"));
        ASSERT_TRUE(waitUntil([&] { return window->item("authErrorLine")->isVisible(); }, 20000)) << page;
        EXPECT_EQ(text("authErrorLine"), QStringLiteral("* Too many codes"));
        // A refused resend must not restart the countdown, or the link would vanish before a code
        // was sent.
        EXPECT_EQ(timer->remainingSeconds(), 0);
        EXPECT_TRUE(window->item("resendLink")->isVisible());

        // A sent code starts the countdown again.
        stack.server.on("POST", "/api/client/ResendVerifyCode", [](const FakeRequest &) {
            // Set on the same route again, so the next click gets a success. The second page
            // starts by setting the refusal anew.
            return FakeReply::envelope(QJsonObject{});
        });
        QElapsedTimer resent;
        // Taken before the click for the same reason as above: the new countdown cannot have run
        // longer than this.
        resent.start();
        window->click(window->item("resendLink"));
        ASSERT_TRUE(waitUntil([&] { return timer->running(); }, 20000)) << page;
        EXPECT_LE(240 - timer->remainingSeconds(), resent.elapsed() / 1000 + 1) << "from 240 again";
        EXPECT_FALSE(window->item("resendLink")->isVisible());
        // The exact text depends on the time passed, so it is compared with the timer's own. The
        // check after it holds for any count from 240 down to 1, as the minutes run from 04 to 00.
        EXPECT_EQ(text("countdownText"), timer->text());
        EXPECT_TRUE(text("countdownText").startsWith(QStringLiteral(" 0"))) << text("countdownText").toStdString();
        EXPECT_FALSE(window->item("authErrorLine")->isVisible());
    }
}

TEST_F(AuthPagesTest, LoginFormChecksOnSubmitAndDisablesWhileSending)
{
    ASSERT_TRUE(open("auth_login"));
    // Submitted empty, so both fields report an error and nothing is sent.
    window->click(window->item("authSubmit"));
    EXPECT_TRUE(waitUntil([&] { return window->item("userNameError")->isVisible(); }, 5000));
    EXPECT_EQ(text("userNameError"), Strings::wrong_mobile_or_email());
    EXPECT_TRUE(window->item("passwordError")->isVisible());
    EXPECT_EQ(stack.server.countOf(QStringLiteral("/api/client/login")), 0);

    // The answer waits until the form has been seen sending and clicked again.
    QPromise<void> answer;
    // The handler's reply is tied to this promise's future, so the form stays in its sending state
    // until finish() is called, however quickly the server could answer.
    answer.start();
    const QFuture<void> held = answer.future();
    stack.server.on("POST", "/api/client/login", [held](const FakeRequest &) {
        FakeReply reply = FakeReply::envelope(QJsonValue(), false, QStringLiteral("<i>Wrong</i> password"));
        reply.heldUntil = held;
        return reply;
    });
    ASSERT_TRUE(window->fill(window->item("userNameInput"), QString::fromUtf8("۰۹۱۲۱۲۳۴۵۶۷")));
    ASSERT_TRUE(window->fill(window->item("passwordInput"), QStringLiteral("password1")));
    // Returns once the button is disabled, so the next click surely meets a form that is still
    // sending.
    ASSERT_TRUE(window->clickUntil(window->item("authSubmit"), [&] { return !window->item("authSubmit")->isEnabled(); }));
    EXPECT_TRUE(window->item("authSubmitProgress")->isVisible());
    window->click(window->item("authSubmit"));
    // At least one, not exactly one: a second request should fail the count below, after the
    // answer, and not show up here as a timeout.
    ASSERT_TRUE(waitUntil([&] { return stack.server.countOf(QStringLiteral("/api/client/login")) >= 1; }, 20000));
    answer.finish();
    ASSERT_TRUE(waitUntil([&] { return window->item("authErrorLine")->isVisible(); }, 20000));
    EXPECT_EQ(stack.server.countOf(QStringLiteral("/api/client/login")), 1) << "a disabled button sends nothing";
    EXPECT_EQ(stack.server.requestsTo(QStringLiteral("/api/client/login")).first().json().value("username").toString(),
              QStringLiteral("09121234567"));
    // Shown as plain text, never as markup.
    EXPECT_EQ(text("authErrorLine"), QStringLiteral("* <i>Wrong</i> password"));
    // The text property returns the string with its tags in either format, so only the format
    // shows that they are not rendered.
    EXPECT_EQ(window->item("authErrorLine")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(window->item("authSubmit")->isEnabled());
    EXPECT_FALSE(window->item("authSubmitProgress")->isVisible());
    // The error from the empty submit has to be gone once the field passes.
    EXPECT_FALSE(window->item("userNameError")->isVisible());
}

TEST_F(AuthPagesTest, AHandedErrorIsClearedAfterTheFirstFrameAndLinksReplaceThePage)
{
    // Hands a message on with the page, so the check for an empty one proves it was cleared and
    // not that it was never there.
    AuthData record;
    record.errorMessage = QStringLiteral("from the page before");
    ASSERT_TRUE(open("auth_signup", record));
    EXPECT_TRUE(waitUntil([&] { return vm()->value().errorMessage.isEmpty(); }, 5000));
    EXPECT_FALSE(window->item("authErrorLine")->isVisible());

    // Link items are named after the page they lead to.
    window->click(window->item("authLink_auth_login"));
    ASSERT_TRUE(window->waitForPage(RouteTable::locationOf(QStringLiteral("auth_login"), {})));
    window->click(window->item("authLink_auth_forgetPassword"));
    ASSERT_TRUE(window->waitForPage(RouteTable::locationOf(QStringLiteral("auth_forgetPassword"), {})));
    window->click(window->item("authLink_auth_signup"));
    ASSERT_TRUE(window->waitForPage(RouteTable::locationOf(QStringLiteral("auth_signup"), {})));
    // The signup page was opened on its parent, which makes two. Had the three links pushed their
    // pages, there would be five.
    EXPECT_EQ(stack.router->stack().size(), 2) << "the parent and one account page";
}

} // namespace

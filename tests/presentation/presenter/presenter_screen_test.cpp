// The presenter panel in a real window: what the server's answer carries, the
// copy boxes on the real clipboard, and a refused panel.

#include "presentation/auth/account_stack.h"
#include "presentation/auth/page_window.h"

#include "core/util/localization.h"
#include "presentation/resource/strings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace account_test;

// Opens the presenter panel for a logged-in account against the fake server and reads its items by
// object name. openAs is the way in: the answer the server is to give must be in place beforehand,
// since the panel asks for it while opening, and the call returns once loading has ended. within,
// valueIn and cardCodes then read the shown texts, while snacks gathers the messages raised
// meanwhile. A test that opens the panel several times clears the recorded requests and leaves for
// another page between rounds.
class PresenterScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registrations come before the window, so that a page the router opens finds its view
        // model.
        stack.registerViewModels();
        window = std::make_unique<PageWindow>(stack.router);
    }
    void TearDown() override
    {
        // The window goes first: its pages hold view models, which must be gone before the locator
        // drops what they were made from.
        window.reset();
        ServiceLocator::instance().reset();
    }

    // A logged-in user whose token carries the given permissions, on the panel.
    bool openAs(QList<int> permissions)
    {
        auto &account = stack.accounts.addAccount(QStringLiteral("Reza"), QStringLiteral("09121112233"),
                                                  QStringLiteral("password1"), std::move(permissions));
        stack.logIn(account);
        // The server is switched to the token made for this account, so the permissions passed in
        // are the ones the panel is judged by.
        stack.server.accessToken = stack.accounts.tokenFor(account);
        stack.router->go(QStringLiteral("/presenter"));
        // Three waits in order, the first failure giving false: the page, exactly one request for
        // the panel's data, then the end of loading. As the count must equal 1, a request left
        // over from an earlier opening would make this time out.
        return window->waitForPage(QStringLiteral("/presenter"))
            && waitUntil([&] { return stack.server.countOf(QStringLiteral("/api/discount/getPresenterInfo")) == 1; }, 20000)
            && waitUntil([&] { return !window->top()->viewModel()->isLoading(); }, 20000);
    }

    QQuickItem *within(QQuickItem *parent, const QString &name) const
    {
        return PageWindow::named(parent, name);
    }
    // A missing text gives "<missing>" and not an empty string, so a check for an empty value
    // cannot pass just because the box is absent.
    QString valueIn(QQuickItem *parent, const QString &label) const
    {
        QQuickItem *box = within(parent, QStringLiteral("value_") + label);
        QQuickItem *text = within(box, QStringLiteral("valueText"));
        return text ? text->property("text").toString() : QStringLiteral("<missing>");
    }
    // The code cards, top to bottom.
    QStringList cardCodes() const
    {
        QList<QQuickItem *> cards;
        for (QQuickItem *child : window->item("codeCards")->childItems())
            if (child->objectName().startsWith(QLatin1String("codeCard_")))
                cards << child;
        // The order of childItems need not be the order on the screen, so the cards are sorted by
        // their y position.
        std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList codes;
        // mid(9) drops the nine characters of "codeCard_": codeCard_ZETA10 gives ZETA10.
        for (QQuickItem *card : cards)
            codes << card->objectName().mid(9);
        return codes;
    }

    SnackBars snacks;
    AccountStack stack;
    std::unique_ptr<PageWindow> window;
};

// Builds one entry of the answer's "d" array. The share goes under "o" and the customer's discount
// under "b", so code("ZETA10", 15, 10, ...) makes a card with a share of 15 percent and a discount
// of 10.
QJsonObject code(const char *c, int share, int discount, const char *address)
{
    return QJsonObject{{"i", 1}, {"c", c}, {"o", share}, {"b", discount}, {"m", address}, {"p", 0}, {"e", false}};
}

TEST_F(PresenterScreenTest, ShowsWhatTheAnswerCarries)
{
    QJsonObject info = stack.accounts.presenterInfo;
    info["tn"] = 7;
    info["tc"] = 12;
    info["m"] = "+989121112233";
    info.remove("e");
    // The codes stand in reverse alphabetical order, so a panel that sorted them by name would
    // fail the order check below.
    info["d"] = QJsonArray{code("ZETA10", 15, 10, "https://films.example.org/z"),
                           code("ALPHA5", 20, 5, "https://films.example.org/a")};
    stack.accounts.presenterInfo = info;
    ASSERT_TRUE(openAs({FakeAccounts::kPresenterPermission}));

    ASSERT_TRUE(window->item("presenterContent")->isVisible());
    EXPECT_FALSE(window->item("presenterError")->isVisible());
    // The income is padded to three digits, 7 becoming 007, while the count beside it is written
    // as it is.
    EXPECT_EQ(within(window->item("incomeCard"), "summaryValue")->property("text").toString(), QStringLiteral(" 007 "));
    EXPECT_EQ(within(window->item("transactionsCard"), "summaryValue")->property("text").toString(), QStringLiteral(" 12 "));
    QQuickItem *details = window->item("presenterDetails");
    EXPECT_EQ(valueIn(details, "نام نمایشی"), QStringLiteral("Presenter"));
    EXPECT_EQ(valueIn(details, "شماره تماس"), QStringLiteral("+989121112233"));
    EXPECT_EQ(valueIn(details, "ایمیل"), QString()) << "no e-mail: an empty box";
    EXPECT_EQ(cardCodes(), (QStringList{"ZETA10", "ALPHA5"})) << "in the server's order";
    QQuickItem *zeta = window->item("codeCard_ZETA10");
    EXPECT_EQ(valueIn(zeta, "تخفیف مشتری"), QStringLiteral("10 درصد "));

    // A tap on the code box puts exactly the code on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The known text put on the clipboard first means the wait can end through this click alone,
    // not through something left there earlier.
    ASSERT_TRUE(window->clickUntil(within(zeta, QStringLiteral("value_کد معرف / تخفیف")),
                                   [] { return QGuiApplication::clipboard()->text() == QLatin1String("ZETA10"); }))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(snacks.shown, QStringList{QStringLiteral("toast:کپی شد")});
    ASSERT_TRUE(window->clickUntil(within(window->item("codeCard_ALPHA5"), QStringLiteral("value_آدرس مخزن فیلم")), [] {
        return QGuiApplication::clipboard()->text() == QLatin1String("https://films.example.org/a");
    }));
    // snacks is not emptied between the two taps, so the second copy adds an equal toast after the
    // first.
    EXPECT_EQ(snacks.shown, (QStringList{QStringLiteral("toast:کپی شد"), QStringLiteral("toast:کپی شد")}));
}

TEST_F(PresenterScreenTest, NoCodesShowsTheHeadingAlone)
{
    // The stock answer is used unchanged: it carries an income but no codes.
    ASSERT_TRUE(openAs({FakeAccounts::kPresenterPermission}));
    ASSERT_TRUE(window->item("presenterContent")->isVisible());
    EXPECT_TRUE(window->item("codesHeading")->isVisible());
    EXPECT_TRUE(cardCodes().isEmpty());
    EXPECT_EQ(within(window->item("incomeCard"), "summaryValue")->property("text").toString(), QStringLiteral(" 1,000 "));
}

// Every number of the panel is written in the interface's locale, as the amounts are: Persian
// digits and separator once the interface is Persian, whatever the system's locale; the code and
// the addresses stay as the server wrote them.
TEST_F(PresenterScreenTest, NumbersFollowTheInterfaceLocale)
{
    struct Case
    {
        const char *locale;
        QString income, count, share, discount, days;
    };
    const Case cases[] = {
        {"en_US", " 1,234,567 ", " 12 ", "15 درصد ", "10 درصد ", " 7 روز "},
        {"fa_IR", " ۱٬۲۳۴٬۵۶۷ ", " ۱۲ ", "۱۵ درصد ", "۱۰ درصد ", " ۷ روز "},
    };
    auto &l10n = Localization::instance();
    // The callback handed to init keeps nothing and reports itself done at once, so the test
    // leaves no stored locale behind.
    auto save = [](const QString &) { return QtFuture::makeReadyFuture(); };
    if (!l10n.isLoaded())
        ASSERT_TRUE(waitFor(l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"), QStringLiteral("en_US"), save)));
    QJsonObject info = stack.accounts.presenterInfo;
    // Seven digits bring in two separators, which shows both the digits and the grouping of each
    // locale.
    info["tn"] = 1234567;
    info["tc"] = 12;
    info["d"] = QJsonArray{code("ZETA10", 15, 10, "https://films.example.org/z")};
    stack.accounts.presenterInfo = info;
    for (const Case &c : cases) {
        ASSERT_TRUE(waitFor(l10n.setLocale(QString::fromLatin1(c.locale)))) << c.locale;
        stack.server.clearRequests();
        ASSERT_TRUE(openAs({FakeAccounts::kPresenterPermission})) << c.locale;
        EXPECT_EQ(within(window->item("incomeCard"), "summaryValue")->property("text").toString(), c.income) << c.locale;
        EXPECT_EQ(within(window->item("transactionsCard"), "summaryValue")->property("text").toString(), c.count) << c.locale;
        QQuickItem *zeta = window->item("codeCard_ZETA10");
        ASSERT_TRUE(zeta) << c.locale;
        EXPECT_EQ(valueIn(zeta, "سهم معرف"), c.share) << c.locale;
        EXPECT_EQ(valueIn(zeta, "تخفیف مشتری"), c.discount) << c.locale;
        EXPECT_EQ(valueIn(zeta, "کد معرف / تخفیف"), QStringLiteral("ZETA10")) << c.locale;
        QQuickItem *noteText = window->item("payoutNote");
        ASSERT_TRUE(noteText) << c.locale;
        const QString note = noteText->property("text").toString();
        // The note is a longer sentence, so just the days are looked for in it.
        EXPECT_TRUE(note.contains(c.days)) << c.locale << ": " << note.toStdString();
        // Leaving for another page makes the next round open the panel anew, under the next
        // locale; the spin lets the event loop carry out the change.
        stack.router->go(QStringLiteral("/auth"));
        server_test::spin(50);
    }
    // Localization is shared by the whole process, so English is put back for the tests that
    // follow.
    ASSERT_TRUE(waitFor(l10n.setLocale(QStringLiteral("en_US"))));
}

TEST_F(PresenterScreenTest, ARefusedPanelSaysWhyAndShowsNoData)
{
    struct Case
    {
        const char *name;
        std::function<void(AccountStack &)> arrange;
        QString shown;
        QStringList snackBars;
    };
    // The order matters: a handler set by arrange stays in the shared stack. The case that relies
    // on the server's own permission check therefore comes before the two that replace its answer.
    const Case cases[] = {
        {"a token without the presenter permission", [](AccountStack &) {}, QStringLiteral("You are not a presenter"), {}},
        {"a refusal without a message",
         [](AccountStack &s) {
             s.server.on("GET", "/api/discount/getPresenterInfo",
                         [](const FakeRequest &) { return FakeReply::envelope(QJsonValue(), false); });
         },
         Strings::error(), {}},
        {"a server error",
         [](AccountStack &s) {
             s.server.on("GET", "/api/discount/getPresenterInfo", [](const FakeRequest &) { return FakeReply::withStatus(500); });
         },
         Strings::error(), {QStringLiteral("failure:") + Strings::error()}},
    };
    for (const Case &c : cases) {
        c.arrange(stack);
        snacks.shown.clear();
        stack.server.clearRequests();
        // The token lacks the presenter permission in each round; from the second on, the arranged
        // handler answers without looking at it.
        ASSERT_TRUE(openAs({1000102})) << c.name;
        EXPECT_TRUE(window->item("presenterError")->isVisible()) << c.name;
        EXPECT_EQ(window->item("presenterError")->property("text").toString(), c.shown) << c.name;
        EXPECT_FALSE(window->item("presenterContent")->isVisible()) << c.name;
        // A refusal is told on the panel alone, while a server error also raises a failure snack
        // bar.
        EXPECT_EQ(snacks.shown, c.snackBars) << c.name;
        stack.router->go(QStringLiteral("/auth"));
        server_test::spin(50);
    }
}

} // namespace

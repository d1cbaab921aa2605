// The account-flow view model against the fake server's accounts, with the
// tokens in the secure store: each operation meets each kind of answer.

#include "presentation/auth/account_stack.h"

#include "core/navigation/route_table.h"
#include "presentation/resource/strings.h"

#include <QJsonObject>
#include <QPromise>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using namespace account_test;

// Each operation is mapped three times: to an endpoint by pathOf, to a page by pageOf and to a
// view model call by run. A new enumerator needs a case in all three, since each falls back to an
// empty or default value after its switch.
enum class Op { Login, Signup, Verify, Resend, Forget, Reset };
// Verified and NotVerified give different replies only where answersLogin holds; for Signup,
// Resend and Forget they build the same one. ConnectionRefused is not produced by a reply at all:
// the test closes the fake server's listeners.
enum class Answer { Verified, NotVerified, RefusedWithMessage, RefusedBare, Status500, ConnectionRefused };

// The same path registers the fake handler and, in LateAnswer, counts the requests that arrived,
// so both must come from here.
const char *pathOf(Op op)
{
    switch (op) {
    case Op::Login: return "/api/client/login";
    case Op::Signup: return "/api/client/signup";
    case Op::Verify: return "/api/client/signupVerify";
    case Op::Resend: return "/api/client/ResendVerifyCode";
    case Op::Forget: return "/api/client/forgetPassword";
    case Op::Reset: return "/api/client/resetPassword";
    }
    return "";
}

// These are route names, not locations; callers turn them into locations with
// RouteTable::locationOf. Verify and Resend share a page because a resend is asked for from the
// page where the code is entered.
const char *pageOf(Op op)
{
    switch (op) {
    case Op::Login: return "auth_login";
    case Op::Signup: return "auth_signup";
    case Op::Verify:
    case Op::Resend: return "auth_verify";
    case Op::Forget: return "auth_forgetPassword";
    case Op::Reset: return "auth_resetPassword";
    }
    return "";
}

// Marks the operations whose accepted answer is a login record. replyFor uses it to choose the
// reply's shape, and LateAnswer uses it to decide whether stored tokens are to be expected.
bool answersLogin(Op op) { return op == Op::Login || op == Op::Verify || op == Op::Reset; }

FakeReply replyFor(Op op, Answer answer)
{
    switch (answer) {
    case Answer::Verified:
    case Answer::NotVerified:
        if (answersLogin(op)) {
            // One flag drives the whole record. Verified gives a token, "refresh-1" and
            // isNotVerified false; NotVerified gives two empty tokens and isNotVerified true,
            // still as a successful envelope with the same id.
            const bool verified = answer == Answer::Verified;
            // A verified account's token says so, as the server's does: the route guard reads it.
            const QString token = FakeApiServer::makeToken(3600, QJsonObject{{"id", "client-9"}, {"isVerified", "True"}});
            return FakeReply::envelope(QJsonObject{{"jwtToken", verified ? token : QString()},
                                                   {"refreshToken", verified ? "refresh-1" : ""},
                                                   {"id", "client-9"},
                                                   {"isNotVerified", !verified}});
        }
        // A resend is accepted with an empty object: there is no identifier in it, unlike the
        // sign-up and forgotten-password answers below.
        if (op == Op::Resend)
            return FakeReply::envelope(QJsonObject{});
        return FakeReply::envelope(QJsonObject{{"id", "client-9"}});
    case Answer::RefusedWithMessage:
        // The text must stay equal to refusedText, which the table compares with the error line.
        // The tags in it show that the message reaches the view model unchanged.
        return FakeReply::envelope(QJsonValue(), false, QStringLiteral("Refused <b>here</b>"));
    case Answer::RefusedBare:
        // Without a message the view model has nothing of the server's to show, so the table
        // expects the generic Strings::error() for this answer.
        return FakeReply::envelope(QJsonValue(), false);
    case Answer::Status500:
    case Answer::ConnectionRefused:
        // For ConnectionRefused this value merely completes the switch, as the listeners are
        // closed before the request is made.
        return FakeReply::withStatus(500);
    }
    return {};
}

// Starts the operation and hands back its future without waiting, so a test can look at the
// loading flags, or move to another page, before the answer comes. Verify, Resend and Reset are
// given no user identifier here, which is why the tests store "client-9" first.
QFuture<void> run(AuthViewModel &vm, Op op)
{
    switch (op) {
    case Op::Login: return vm.login(QStringLiteral("09121234567"), QStringLiteral("password1"));
    case Op::Signup: return vm.signup(101, QStringLiteral("Sara"), QStringLiteral("password1"), QStringLiteral("09121234567"));
    case Op::Verify: return vm.signupVerify(QStringLiteral("123456"));
    case Op::Resend: return vm.resendVerifyCode();
    case Op::Forget: return vm.forgetPassword(QStringLiteral("09121234567"));
    case Op::Reset: return vm.resetPassword(QStringLiteral("123456"), QStringLiteral("password2"));
    }
    return {};
}

// The guard's permission provider is registered in the container for one case.
struct ContainerReset
{
    // Runs on an early ASSERT return too. The tests declare this object before the AccountStack,
    // and locals are destroyed in reverse order, so the container is emptied after the stack is
    // gone.
    ~ContainerReset() { ServiceLocator::instance().reset(); }
};

// One row of the table: an operation, the answer it meets, and what must be visible afterwards.
// Rows are filled by position, so a field added in the middle shifts the values of the existing
// rows.
struct Case
{
    // Not owned: it must point to a literal or to a string that outlives the tests. It also
    // becomes part of the test's name, so it keeps to letters, digits and underscores and must be
    // unique.
    const char *name;
    Op op;
    Answer answer;
    // Expected outcome.
    QString snackBar;       // "" = none besides the repository's failure note
    bool failureNote;       // the repository's error snack bar
    QString errorMessage;   // the error line
    // A value starting with "/" is compared as it is; another non-empty value is looked up as a
    // route name. The second form also makes the test check the record handed to that page.
    QString nextPage;       // route name or location; "" = stays
    bool tokensStored;
    bool resendSignal = false;
};

class AuthViewModelTable : public ::testing::TestWithParam<Case>
{
};

// Seeds the view model with a stale error, starts the operation, checks the state while the
// request is running, then checks every visible outcome once it has finished.
TEST_P(AuthViewModelTable, OperationMeetsAnswer)
{
    const Case &c = GetParam();
    SnackBars snacks;
    ContainerReset container;
    AccountStack stack;
    stack.guardRoutes();
    stack.server.on("POST", QString::fromLatin1(pathOf(c.op)), [&c](const FakeRequest &) { return replyFor(c.op, c.answer); });
    // The listeners are closed after the stack has been built, so the client still has the
    // server's address but finds nobody listening there.
    if (c.answer == Answer::ConnectionRefused)
        for (QTcpServer *listening : stack.server.servers())
            listening->close();
    // The code operations need the identifier of the sign-up before them.
    await(stack.storage->setUserId(QStringLiteral("client-9")), AccountStack::kKeyringMs);
    // Kept for the end of the test: a row with an empty nextPage expects the router to be still at
    // this location.
    const QString start = RouteTable::locationOf(QString::fromLatin1(pageOf(c.op)), {});
    stack.router->go(start);

    AuthViewModel vm(stack.authRepository, stack.router);
    // A resend runs beside a submit that may still be running: it must leave that flag alone.
    const bool submitRunning = c.op == Op::Resend;
    // For Login, isLoading goes from false to true and back to false. For Resend it is seeded true
    // and must still be true at the end, while resendVerifyCodeLoading does the rising and
    // falling.
    AuthData seeded;
    seeded.isLoading = submitRunning;
    seeded.errorMessage = QStringLiteral("old error");
    vm.publishVariant(QVariant::fromValue(seeded));
    int sent = 0;
    QObject::connect(&vm, &AuthViewModel::resendCodeSent, &vm, [&sent] { ++sent; });

    // The future is not awaited yet. The checks that follow run straight after the call returns,
    // so the operation has to set its flag and clear the error before it first waits for anything.
    QFuture<void> done = run(vm, c.op);
    if (c.op == Op::Resend)
        EXPECT_TRUE(vm.value().resendVerifyCodeLoading);
    else
        EXPECT_TRUE(vm.value().isLoading);
    EXPECT_EQ(vm.value().errorMessage, QString()) << "a new request clears the error line";
    // Fatal on purpose: the expectations below describe a finished operation and would mean
    // nothing while it is running.
    ASSERT_TRUE(waitFor(done, 20000));
    // For example, "" gives the start page, "/account" stays as written, and "auth_verify" becomes
    // that route's location.
    const QString expectedLocation = c.nextPage.isEmpty() ? start
        : c.nextPage.startsWith(QLatin1Char('/'))         ? c.nextPage
                                                          : RouteTable::locationOf(c.nextPage, {});
    // The page gone to has "/auth" under it, which the guard turns into the account once asked again.
    waitUntil([&] { return stack.router->location() == expectedLocation; }, 20000);

    // The whole list is compared, in order, so an additional snack bar fails the case just as a
    // missing one does.
    QStringList expectedSnacks;
    if (c.failureNote)
        expectedSnacks << QStringLiteral("failure:") + Strings::error_message_network_error();
    if (!c.snackBar.isEmpty())
        expectedSnacks << QStringLiteral("success:") + c.snackBar;
    EXPECT_EQ(snacks.shown, expectedSnacks);
    EXPECT_EQ(vm.value().errorMessage, c.errorMessage);
    EXPECT_EQ(stack.router->location(), expectedLocation);
    // Rows ending on "/account" are left out: the record is handed on to a page of the flow, not
    // to the account.
    if (!c.nextPage.isEmpty() && !c.nextPage.startsWith(QLatin1Char('/'))) {
        const QVariant handed = stack.router->top()->extra;
        // Must be fatal: value<AuthData>() on an unsuitable variant yields a default record, and
        // the flag checks would then say nothing about what was really handed over.
        ASSERT_TRUE(handed.canConvert<AuthData>());
        EXPECT_FALSE(handed.value<AuthData>().isLoading) << "the next page starts enabled";
        EXPECT_FALSE(handed.value<AuthData>().resendVerifyCodeLoading);
    }
    // The two tokens are stored together or not at all, so both are held against the same expected
    // value.
    EXPECT_EQ(stack.jwt().has_value(), c.tokensStored);
    EXPECT_EQ(stack.refresh().has_value(), c.tokensStored);
    EXPECT_EQ(vm.value().isLoading, submitRunning) << "only a submit's own answer turns its flag off";
    EXPECT_FALSE(vm.value().resendVerifyCodeLoading);
    EXPECT_EQ(sent, c.resendSignal ? 1 : 0) << "only a sent code restarts the countdown";
}

// Must match the literal in replyFor's RefusedWithMessage case.
const QString refusedText = QStringLiteral("Refused <b>here</b>");

// Builds 21 written rows, then two more for each of the six operations, one per way a request can
// throw: 33 cases in all.
std::vector<Case> cases()
{
    const QString loggedIn = Strings::login_success();
    const QString codeSent = Strings::success_message_send_code();
    const QString error = Strings::error();
    const QString account = QStringLiteral("/account");
    // An unverified account leads Login and Reset to the verify page without an error. Verify is
    // already on that page, so it stays there and shows the generic error instead.
    std::vector<Case> list = {
        {"login_verified", Op::Login, Answer::Verified, loggedIn, false, "", account, true},
        {"login_not_verified_goes_to_verify_without_note", Op::Login, Answer::NotVerified, "", false, "", "auth_verify", false},
        {"login_refused_with_message", Op::Login, Answer::RefusedWithMessage, "", false, refusedText, "", false},
        {"login_refused_bare_shows_error", Op::Login, Answer::RefusedBare, "", false, error, "", false},
        {"signup_accepted", Op::Signup, Answer::Verified, "", false, "", "auth_verify", false},
        {"signup_refused_with_message", Op::Signup, Answer::RefusedWithMessage, "", false, refusedText, "", false},
        {"signup_refused_bare", Op::Signup, Answer::RefusedBare, "", false, error, "", false},
        {"verify_verified", Op::Verify, Answer::Verified, loggedIn, false, "", account, true},
        {"verify_still_not_verified_stays", Op::Verify, Answer::NotVerified, "", false, error, "", false},
        {"verify_refused_with_message", Op::Verify, Answer::RefusedWithMessage, "", false, refusedText, "", false},
        {"verify_refused_bare", Op::Verify, Answer::RefusedBare, "", false, error, "", false},
        {"resend_sent", Op::Resend, Answer::Verified, codeSent, false, "", "", false, true},
        {"resend_refused_with_message", Op::Resend, Answer::RefusedWithMessage, "", false, refusedText, "", false},
        {"resend_refused_bare", Op::Resend, Answer::RefusedBare, "", false, error, "", false},
        {"forget_sent", Op::Forget, Answer::Verified, codeSent, false, "", "auth_resetPassword", false},
        {"forget_refused_with_message", Op::Forget, Answer::RefusedWithMessage, "", false, refusedText, "", false},
        {"forget_refused_bare", Op::Forget, Answer::RefusedBare, "", false, error, "", false},
        {"reset_verified", Op::Reset, Answer::Verified, loggedIn, false, "", account, true},
        {"reset_not_verified_goes_to_verify_without_note", Op::Reset, Answer::NotVerified, "", false, "", "auth_verify", false},
        {"reset_refused_with_message", Op::Reset, Answer::RefusedWithMessage, "", false, refusedText, "", false},
        {"reset_refused_bare", Op::Reset, Answer::RefusedBare, "", false, error, "", false},
    };
    // A thrown request: the repository's network note, then the generic error line.
    const std::pair<Op, const char *> ops[] = {{Op::Login, "login"},   {Op::Signup, "signup"}, {Op::Verify, "verify"},
                                               {Op::Resend, "resend"}, {Op::Forget, "forget"}, {Op::Reset, "reset"}};
    // Static because a Case keeps only a pointer to its name: the strings have to outlive this
    // function.
    static std::vector<std::string> names;
    // Six operations with two names each make 12, which fits into 16. Growing past the reserved
    // room would move the strings and leave the pointers already taken by earlier rows dangling.
    // The reservation is counted for one call of the function.
    names.reserve(16);
    for (const auto &[op, name] : ops) {
        // The name goes into the vector first, and the pointer is taken from the stored copy, not
        // from the temporary.
        names.push_back(std::string(name) + "_status_500");
        list.push_back({names.back().c_str(), op, Answer::Status500, "", true, error, "", false});
        names.push_back(std::string(name) + "_connection_refused");
        list.push_back({names.back().c_str(), op, Answer::ConnectionRefused, "", true, error, "", false});
    }
    return list;
}

// The generator turns a row's name into the test's suffix, as in
// OperationMeetsAnswer/login_verified, so a failing row can be found and run by name.
INSTANTIATE_TEST_SUITE_P(Answers, AuthViewModelTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A page replaced (or closed) while its request runs: the answer still lands
// and its navigation still takes place.
TEST(AuthViewModelTest, RequestOutlivingItsPageStillNavigates)
{
    SnackBars snacks;
    AccountStack stack;
    stack.server.on("POST", "/api/client/signup", [](const FakeRequest &) {
        FakeReply reply = FakeReply::envelope(QJsonObject{{"id", "client-5"}});
        // The delay keeps the answer outstanding while the view model is disposed and released
        // below.
        reply.delayMs = 300;
        return reply;
    });
    stack.router->go(RouteTable::locationOf(QStringLiteral("auth_signup"), {}));
    // Held by a shared pointer so that the test can let go of it in mid-request, as a closing page
    // does.
    auto vm = std::make_shared<AuthViewModel>(stack.authRepository, stack.router);
    QFuture<void> done = vm->signup(102, QStringLiteral("Sara"), QStringLiteral("password1"), QStringLiteral("s@x.org"));
    vm->dispose();
    vm.reset();
    // The future was taken before the view model was released and must still finish afterwards.
    ASSERT_TRUE(waitFor(done, 20000));
    EXPECT_EQ(stack.router->location(), RouteTable::locationOf(QStringLiteral("auth_verify"), {}));
    // The identifier from the reply is stored as well, which the later code operations depend on.
    EXPECT_EQ(stack.userId(), QStringLiteral("client-5"));
}

// An answer that arrives after the learner left its page (for a film, say)
// does not take over the page on top; what the answer stored stays stored.
// One that arrives after a link of the flow replaced its page still leads on.
struct LateCase
{
    const char *name;
    Op op;
    bool leftTheFlow; // else a link of the flow replaced the asking page
    QString expectedPage; // route name, or location; "" = the page the learner went to
};

// GoogleTest finds this overload by argument type and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const LateCase &c, std::ostream *os) { *os << c.name; }

class LateAnswer : public ::testing::TestWithParam<LateCase>
{
};

// Holds the server's answer back, moves the router away from the asking page, destroys the view
// model, and only then lets the answer through.
TEST_P(LateAnswer, NavigatesOnlyWhileItsPageIsOnTop)
{
    const LateCase &c = GetParam();
    SnackBars snacks;
    ContainerReset container;
    AccountStack stack;
    stack.guardRoutes();
    // A promise fixes the order of events without relying on a delay. If an ASSERT returns early,
    // its destructor cancels and finishes the future, so the held reply does not wait on it for
    // ever.
    QPromise<void> release;
    release.start();
    const QFuture<void> held = release.future();
    // The future is captured by value; its copies share the promise's state, so finish() below is
    // seen by the reply as well.
    stack.server.on("POST", QString::fromLatin1(pathOf(c.op)), [&c, held](const FakeRequest &) {
        FakeReply reply = replyFor(c.op, Answer::Verified);
        reply.heldUntil = held;
        return reply;
    });
    await(stack.storage->setUserId(QStringLiteral("client-9")), AccountStack::kKeyringMs);
    stack.router->go(RouteTable::locationOf(QString::fromLatin1(pageOf(c.op)), {}));
    auto vm = std::make_shared<AuthViewModel>(stack.authRepository, stack.router);
    QFuture<void> done = run(*vm, c.op);
    // The request must have reached the server before the page changes; otherwise the case would
    // test a request sent after leaving, not a late answer.
    ASSERT_TRUE(waitUntil([&] { return stack.server.countOf(QString::fromLatin1(pathOf(c.op))) == 1; }, 20000));

    QString elsewhere;
    // The two branches differ in what is left of the asking page: push keeps it in the stack under
    // the player, while the link puts the login page in its place.
    if (c.leftTheFlow) {
        elsewhere = QStringLiteral("/player?subtitleId=3000000000&movieTitle=Late");
        stack.router->push(elsewhere);
    } else {
        vm->openPage(QStringLiteral("auth_login"));
        elsewhere = RouteTable::locationOf(QStringLiteral("auth_login"), {});
    }
    // Confirms the starting point, since the final comparison uses this same location when no
    // navigation is expected.
    ASSERT_EQ(stack.router->location(), elsewhere);
    // The asking page's view model goes with its page.
    vm->dispose();
    vm.reset();

    release.finish();
    ASSERT_TRUE(waitFor(done, 20000));
    // An empty expectedPage means that the router must not move. The wait below then has nothing
    // to wait for, and the proof rests on the request's future having finished first.
    const QString expected = c.expectedPage.isEmpty()        ? elsewhere
        : c.expectedPage.startsWith(QLatin1Char('/'))        ? c.expectedPage
                                                             : RouteTable::locationOf(c.expectedPage, {});
    waitUntil([&] { return stack.router->location() == expected; }, 20000);
    EXPECT_EQ(stack.router->location(), expected);
    // Sign-up and forgotten-password answers carry no tokens, so there is nothing to look for in
    // the store after them.
    if (answersLogin(c.op))
        EXPECT_TRUE(stack.jwt().has_value()) << "the answer's tokens are stored all the same";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LateAnswer,
    ::testing::Values(LateCase{"login_after_leaving", Op::Login, true, ""},
                      LateCase{"signup_after_leaving", Op::Signup, true, ""},
                      LateCase{"verify_after_leaving", Op::Verify, true, ""},
                      LateCase{"forget_after_leaving", Op::Forget, true, ""},
                      LateCase{"reset_after_leaving", Op::Reset, true, ""},
                      LateCase{"login_after_a_link", Op::Login, false, "/account"},
                      LateCase{"signup_after_a_link", Op::Signup, false, "auth_verify"}),
    [](const ::testing::TestParamInfo<LateCase> &info) { return std::string(info.param.name); });

// Where a verified login, verification or reset ends: the flow's pages stand on "/auth", so the
// page pops back to it and the route guard sends it on to the account, whichever way the flow was
// opened; what the flow was opened over stays under the account. Only a flow's page with nothing
// under it ends on the catalogue.
enum class Start { OnboardingButton, AccountPageAfterExit, CatalogueMenuEntry, GoneToDirectly, AloneWithNothingUnder };

// One way into the flow combined with one operation that ends in a login, and the stack that must
// be left.
struct EndCase
{
    const char *name;
    Op op;
    Start start;
    QString ends;         // the location the flow ends on
    bool overCatalogue;   // the very catalogue page the flow was opened over lies under the end
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class FlowEnd : public ::testing::TestWithParam<EndCase>
{
};

// Builds the stack for the chosen way in, runs the operation with a verified answer, and then
// compares the whole stack, not just the page on top.
TEST_P(FlowEnd, VerifiedFlowEndsThroughAuth)
{
    const EndCase &c = GetParam();
    SnackBars snacks;
    ContainerReset container;
    AccountStack stack;
    stack.guardRoutes();
    stack.server.on("POST", QString::fromLatin1(pathOf(c.op)), [&c](const FakeRequest &) { return replyFor(c.op, Answer::Verified); });
    const QString page = RouteTable::locationOf(QString::fromLatin1(pageOf(c.op)), {});
    // Waits instead of comparing at once, because a redirect by the guard may settle after the
    // navigation call returns.
    const auto at = [&](const QString &location) {
        return waitUntil([&] { return stack.router->location() == location; }, 20000);
    };
    // "/auth" on top opens the flow's first page over itself, and the flow's links replace that
    // one in turn, as the pages do: "/auth" and what lies under it stay.
    const auto authScreenOpensTheFlow = [&] {
        // Failures are returned as false, since GoogleTest's ASSERT macros can be used only in
        // functions returning void; the caller asserts the result.
        if (!at(QStringLiteral("/auth")))
            return false;
        AuthViewModel authScreen(stack.authRepository, stack.router);
        // The key is noted before the flow opens, so the check below can tell this very "/auth"
        // entry from a new one with the same path.
        const int authKey = stack.router->topKey();
        authScreen.openPage(QString::fromLatin1(pageOf(c.op)));
        // The size is checked before the entry below the top is read. With "/auth" and the login
        // page in the stack, size 2 gives index 0, which must be "/auth".
        if (!at(page) || stack.router->stack().size() < 2)
            return false;
        const auto &pages = stack.router->stack();
        return pages.at(pages.size() - 2).key == authKey;
    };

    // Gets a real key only in the CatalogueMenuEntry case, the same one for which overCatalogue is
    // set and the key is compared.
    int catalogueKey = 0;
    switch (c.start) {
    case Start::OnboardingButton:
        stack.router->go(QStringLiteral("/onboarding"));
        ASSERT_TRUE(at(QStringLiteral("/onboarding")));
        stack.router->go(QStringLiteral("/auth"));
        ASSERT_TRUE(authScreenOpensTheFlow());
        break;
    // The braces give the local reference its own scope, as a switch may not jump past an
    // initialised variable into a later case.
    case Start::AccountPageAfterExit: {
        const auto &account = stack.accounts.addAccount(QStringLiteral("Sara"), QStringLiteral("09121234567"),
                                                        QStringLiteral("password1"));
        stack.logIn(account);
        stack.router->go(QStringLiteral("/account"));
        ASSERT_TRUE(at(QStringLiteral("/account")));
        // The exit button's logout: the stored sign-in goes, then "/auth".
        stack.clearStore();
        // The store has to be empty by now: with the sign-in still there the guard would send
        // "/auth" on to the account, and the token check at the end could pass on the old token.
        stack.router->go(QStringLiteral("/auth"));
        ASSERT_TRUE(authScreenOpensTheFlow());
        break;
    }
    case Start::CatalogueMenuEntry:
        // The menu opens its entries over the catalogue.
        stack.router->go(QStringLiteral("/cinema"));
        ASSERT_TRUE(at(QStringLiteral("/cinema")));
        // Taken before "/auth" is pushed over it, to prove at the end that the same page survived
        // and was not opened afresh.
        catalogueKey = stack.router->topKey();
        stack.router->push(QStringLiteral("/auth"));
        ASSERT_TRUE(authScreenOpensTheFlow());
        break;
    case Start::GoneToDirectly:
        stack.router->go(page);
        ASSERT_TRUE(at(page));
        ASSERT_EQ(stack.router->stack().size(), 2) << "a sub-page gone to keeps \"/auth\" under it";
        break;
    case Start::AloneWithNothingUnder:
        // replace, unlike go, puts no "/auth" under the page, which leaves a stack of one and
        // nothing to pop back to.
        stack.router->replace(page);
        ASSERT_TRUE(at(page));
        ASSERT_EQ(stack.router->stack().size(), 1);
        break;
    }
    // The code operations need the identifier of the sign-up before them.
    await(stack.storage->setUserId(QStringLiteral("client-9")), AccountStack::kKeyringMs);

    // Created after the way in has been played through, so it stands for the view model of the
    // page now on top.
    AuthViewModel vm(stack.authRepository, stack.router);
    ASSERT_TRUE(waitFor(run(vm, c.op), 20000));
    EXPECT_TRUE(at(c.ends)) << "ended on " << stack.router->location().toStdString();
    QStringList paths;
    for (const auto &p : stack.router->stack())
        paths << p.match.path;
    // Listed from the bottom up: the menu entry must leave "/cinema" then "/account", and a page
    // that stood alone must leave just "/cinema".
    const QStringList expected = c.overCatalogue ? QStringList{QStringLiteral("/cinema"), c.ends} : QStringList{c.ends};
    EXPECT_EQ(paths, expected) << "the flow's pages and \"/auth\" are gone, nothing is stacked over the end";
    if (c.overCatalogue)
        EXPECT_EQ(stack.router->stack().first().key, catalogueKey) << "the page under the flow, not a new one";
    // Exactly one note is allowed: the redirects on the way to the end must not add another.
    EXPECT_EQ(snacks.shown, QStringList{QStringLiteral("success:") + Strings::login_success()});
    EXPECT_TRUE(stack.jwt().has_value());
}

// Crosses three operations with five ways in, which gives 15 cases. Where the flow ends depends on
// the way in alone, so it is written once per start.
std::vector<EndCase> endCases()
{
    const std::pair<Op, const char *> ops[] = {{Op::Login, "login"}, {Op::Verify, "verify"}, {Op::Reset, "reset"}};
    const struct
    {
        Start start;
        const char *name;
        const char *ends;
        bool overCatalogue;
    } starts[] = {
        {Start::OnboardingButton, "from_the_onboarding_button", "/account", false},
        {Start::AccountPageAfterExit, "from_the_account_page_after_exit", "/account", false},
        {Start::CatalogueMenuEntry, "from_the_menu_over_the_catalogue", "/account", true},
        {Start::GoneToDirectly, "gone_to_directly", "/account", false},
        {Start::AloneWithNothingUnder, "alone_with_nothing_under", "/cinema", false},
    };
    static std::vector<std::string> names;
    // Exactly the 15 names needed, so the vector never reallocates while the rows hold pointers
    // into it.
    names.reserve(std::size(ops) * std::size(starts));
    std::vector<EndCase> list;
    for (const auto &[op, opName] : ops)
        for (const auto &s : starts) {
            // Joins both parts into one unique name, such as login_from_the_onboarding_button.
            names.push_back(std::string(opName) + "_" + s.name);
            list.push_back({names.back().c_str(), op, s.start, QString::fromLatin1(s.ends), s.overCatalogue});
        }
    return list;
}

INSTANTIATE_TEST_SUITE_P(Starts, FlowEnd, ::testing::ValuesIn(endCases()),
                         [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

// clearError and the link rows.
TEST(AuthViewModelTest, LinkHandsTheRecordOnEnabled)
{
    AccountStack stack;
    stack.router->go(RouteTable::locationOf(QStringLiteral("auth_login"), {}));
    AuthViewModel vm(stack.authRepository, stack.router);
    // Both flags and the error are set, so that the checks can tell a cleared field from one that
    // was empty all along.
    AuthData busy;
    busy.isLoading = true;
    busy.resendVerifyCodeLoading = true;
    busy.errorMessage = QStringLiteral("kept");
    vm.publishVariant(QVariant::fromValue(busy));
    vm.openPage(QStringLiteral("auth_forgetPassword"));
    ASSERT_EQ(stack.router->location(), RouteTable::locationOf(QStringLiteral("auth_forgetPassword"), {}));
    // The record travels as the route's extra value. It is a changed copy: the flags are off in
    // it, while the view model's own isLoading is still true at the end of the test.
    const AuthData handed = stack.router->top()->extra.value<AuthData>();
    EXPECT_FALSE(handed.isLoading);
    EXPECT_FALSE(handed.resendVerifyCodeLoading);
    EXPECT_EQ(handed.errorMessage, QStringLiteral("kept")) << "the next page clears it after its first frame";
    // Clears the error line and nothing else: the running request's flag must survive it.
    vm.clearError();
    EXPECT_EQ(vm.value().errorMessage, QString());
    EXPECT_TRUE(vm.value().isLoading);
}

} // namespace

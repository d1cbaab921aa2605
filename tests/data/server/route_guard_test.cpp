/*
 * Drives the application's router, with routeGuard installed as its redirect hook, against a fake
 * server on loopback, and checks where each navigation lands and which screen views it posts.
 * SetUp points analytics at that server and fills the process-wide service locator before it
 * installs the hook; TearDown empties both again. Each case prepares the stored token and the
 * server's refresh answer, then calls land(), which navigates and waits. The path it returns and
 * the posts read back by screenViews() are compared with tables indexed by the rights the token
 * should give.
 */
#include "server_test_support.h"
#include "support/auth_stack.h"

#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/navigation/route_guard.h"
#include "core/util/analytics/ambilytics_session.h"
#include "core/util/analytics/analytic_service.h"
#include "core/util/jwt_helper.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

using namespace server_test;

namespace {

// The guard as the application runs it: the router's hook, the provider from
// the container over the real secure store and the token repository, and the
// analytics session posting to the fake collection endpoint.
class RouteGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetAnalytics();
        // The endpoint answers before analytics is given its address, so a post sent from then on
        // finds a handler.
        stack.server.on("POST", "/mp/collect", [](const FakeRequest &) { return FakeReply::withStatus(204); });
        await(initAnalytics(QStringLiteral("inst-guard"),
                            {QStringLiteral("http://127.0.0.1:%1").arg(stack.server.port()), QStringLiteral("s"),
                             QStringLiteral("1:1:android:guard")}));
        // The locator is one instance for the whole process, so registrations left by an earlier
        // test have to go first.
        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<AnalyticService>(std::make_shared<AnalyticService>(
            std::vector<std::shared_ptr<AnalyticStrategyBase>>{std::make_shared<MyAnalyticStrategy>()}));
        c.registerSingleton<PermissionProvider>(stack.provider);
        router.setRedirect(routeGuard);
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the locator gives up
    // its reference to the provider while the stack behind it still exists.
    void TearDown() override
    {
        ServiceLocator::instance().reset();
        resetAnalytics();
    }

    // Rebuilds the list of viewed screens from the posts the server received since the last
    // clearRequests(). The paths are sorted because separate posts need not arrive in the order
    // they were sent, so callers must compare with a sorted list.
    QStringList screenViews()
    {
        QStringList paths;
        for (const FakeRequest &r : stack.server.requestsTo(QStringLiteral("/mp/collect"))) {
            // Looks at the first event of a post; one without events ends up as an empty object,
            // whose name matches nothing, and is skipped.
            const QJsonObject event = r.json().value("events").toArray().first().toObject();
            if (event.value("name").toString() == QLatin1String("ScreenView"))
                paths << event.value("params").toObject().value("screen_name").toString();
        }
        paths.sort();
        return paths;
    }

    // Navigates and waits for the page to land and for the screen views it sent.
    QString land(const QString &route, QStringList expectedViews)
    {
        // Views of the previous navigation are dropped here, so the counts below belong to this
        // one alone.
        stack.server.clearRequests();
        // The page key shows a landing even when the path stays the same: without a token
        // "/account" lands on "/auth", and the next request for "/auth" lands there again.
        const int before = router.topKey();
        router.go(route);
        // A navigation that never lands gives a text equal to no route, so the caller's comparison
        // fails with a readable message.
        if (!waitUntil([&] { return router.topKey() != before; }, 20000))
            return QStringLiteral("(nothing landed)");
        expectedViews.sort();
        // The result is not checked: if views are missing after the timeout, the caller's
        // comparison of the lists reports it. Using >= lets surplus views end the wait too.
        waitUntil([&] { return screenViews().size() >= expectedViews.size(); }, 10000);
        spin(150); // nothing more should arrive
        return router.top()->match.path;
    }

    // Declared before the router, so it is destroyed after it.
    AuthStack stack{QStringLiteral("guard")};
    AppRouter router;
};

// A negative expiresIn makes a token that has already run out: -60 is one that expired a minute
// ago.
QString token(QJsonObject claims, qint64 expiresIn = 3600) { return FakeApiServer::makeToken(expiresIn, claims); }

TEST_F(RouteGuardTest, RoutesByTheStoredClaims)
{
    using Refresh = AuthStack::Refresh;
    // Both claims travel as strings, the permissions being a JSON array written as text. With
    // "[5]" alone the table below expects Authorised, so 1000101 is the entry that makes the
    // difference.
    const QJsonObject verified{{"isVerified", "true"}};
    const QJsonObject presenter{{"isVerified", "true"}, {"permissions", "[5,1000101]"}};
    // PresenterOnly: the permission without a verified account.
    enum Rights { None, Authorised, Presenter, PresenterOnly };
    // One sign-in state. No jwt means nothing is stored; refresh is how the server answers a
    // refresh, and issued holds the claims of the token it then hands out. The rights are those
    // expected after any refresh, not those written in the stored token.
    struct Token
    {
        const char *name;
        std::optional<QString> jwt;
        Rights rights;
        Refresh refresh = Refresh::Issue;
        QJsonObject issued = {};
    };
    // Verified means exactly the string "true": "yes" gives PresenterOnly. The last three rows
    // store expired tokens. New claims from a refresh replace the old ones, a refused refresh
    // leaves no rights although the old token names a presenter, and an unreachable server leaves
    // the old claims in force.
    const Token tokens[] = {
        {"no token", std::nullopt, None},
        {"unverified", token({{"isVerified", "false"}}), None},
        {"no claims", token({}), None},
        {"verified", token(verified), Authorised},
        {"verified presenter", token(presenter), Presenter},
        {"verified with [5]", token({{"isVerified", "true"}, {"permissions", "[5]"}}), Authorised},
        {"unverified presenter", token({{"isVerified", "false"}, {"permissions", "[1000101]"}}), PresenterOnly},
        {"isVerified yes", token({{"isVerified", "yes"}, {"permissions", "[1000101]"}}), PresenterOnly},
        {"permissions as a bare array", token({{"isVerified", "true"}, {"permissions", QJsonArray{1000101}}}), Authorised},
        {"malformed token", QStringLiteral("eyJ.not-a-token"), None, Refresh::Refuse},
        {"expired, refresh gives new claims", token({{"isVerified", "false"}}, -60), Presenter, Refresh::Issue, presenter},
        {"expired, refresh refused", token(presenter, -60), None, Refresh::Refuse},
        {"expired, server out of reach", token(verified, -60), Authorised, Refresh::OutOfReach},
    };
    // Both arrays are indexed by Rights, so their columns must keep the order of that enum: None,
    // Authorised, Presenter, PresenterOnly.
    struct Route
    {
        const char *path;
        // Landing and screen views, by the rights the token gives.
        QString landing[4];
        QStringList views[4];
    };
    // Each hop of a redirect sends its own view, the requested path included. A verified user
    // without the permission who asks for "/presenter" is sent to "/auth" and, being signed in, on
    // to "/account": three views for one navigation.
    const Route routes[] = {
        {"/account",
         {"/auth", "/account", "/account", "/auth"},
         {{"/account", "/auth"}, {"/account"}, {"/account"}, {"/account", "/auth"}}},
        {"/auth",
         {"/auth", "/account", "/account", "/auth"},
         {{"/auth"}, {"/auth", "/account"}, {"/auth", "/account"}, {"/auth"}}},
        {"/presenter",
         {"/auth", "/account", "/presenter", "/presenter"},
         {{"/presenter", "/auth"}, {"/presenter", "/auth", "/account"}, {"/presenter"}, {"/presenter"}}},
        {"/auth/auth_login",
         {"/auth/auth_login", "/auth/auth_login", "/auth/auth_login", "/auth/auth_login"},
         {{"/auth/auth_login"}, {"/auth/auth_login"}, {"/auth/auth_login"}, {"/auth/auth_login"}}},
        {"/cinema",
         {"/cinema", "/cinema", "/cinema", "/cinema"},
         {{"/cinema"}, {"/cinema"}, {"/cinema"}, {"/cinema"}}},
    };
    for (const Token &t : tokens) {
        for (const Route &r : routes) {
            const std::string name = std::string(t.name) + " -> " + r.path;
            // The state is rebuilt for each pair, not for each token, because a guarded navigation
            // may refresh and so replace what is stored.
            stack.clear();
            stack.refreshMode = t.refresh;
            stack.nextClaims = t.issued;
            stack.refreshes = 0;
            if (t.jwt)
                stack.signIn(*t.jwt);
            const QString landed = land(QString::fromLatin1(r.path), r.views[t.rights]);
            EXPECT_EQ(landed, r.landing[t.rights]) << name;
            QStringList expected = r.views[t.rights];
            expected.sort();
            EXPECT_EQ(screenViews(), expected) << name;
            EXPECT_EQ(stack.spentSent, 0) << name << ": no spent refresh token is ever sent";
            // Of the rows above, this holds for "expired, refresh gives new claims" alone. The jwt
            // is tested before it is dereferenced.
            if (t.refresh == Refresh::Issue && t.jwt && JWTHelper::isExpired(*t.jwt)) {
                // These three routes need the claims, so they cost one refresh, even where a
                // redirect adds a second hop, as from "/auth" to "/account". The other two must
                // not touch the token.
                const bool guarded = QString::fromLatin1(r.path) == "/account" || QString::fromLatin1(r.path) == "/auth"
                                     || QString::fromLatin1(r.path) == "/presenter";
                EXPECT_EQ(stack.refreshes, guarded ? 1 : 0) << name;
                if (guarded) {
                    EXPECT_EQ(stack.stored(SecureStorageHelper::kJwt), stack.issuedJwt) << name << ": still logged in";
                }
            }
        }
    }
}

// A store that cannot be read (a locked keyring) keeps the sign-in: the account
// page shows and says so, also for the presenter's panel, while the sign-in form
// stays open to one who asks for it. A container without the provider counts
// as no rights. Either way the navigation lands.
TEST_F(RouteGuardTest, UnreadableStoreStillLands)
{
    struct Case
    {
        const char *name;
        bool registered;
        const char *account;   // where "/account" lands
        const char *presenter; // where "/presenter" lands
    };
    for (const Case c : {Case{"store unreadable", true, "/account", "/account"},
                         Case{"no provider", false, "/auth", "/auth"}}) {
        auto &locator = ServiceLocator::instance();
        // This also drops what SetUp registered. The analytics service is put back because land()
        // still waits for screen views; the provider returns only in the first case.
        locator.reset();
        locator.registerSingleton<AnalyticService>(std::make_shared<AnalyticService>(
            std::vector<std::shared_ptr<AnalyticStrategyBase>>{std::make_shared<MyAnalyticStrategy>()}));
        if (c.registered) {
            locator.registerSingleton<PermissionProvider>(std::make_shared<PermissionProvider>(
                []() -> QFuture<std::optional<QString>> {
                    // The failure is carried by the future, so it reaches the guard as the outcome
                    // of the read and not as an exception from the call.
                    return vesk_future::failedWith<std::optional<QString>>(std::runtime_error("the keyring is locked"));
                },
                [] { return vesk_future::readyVoid(); }));
        }
        const QString account = QString::fromLatin1(c.account);
        const QString presenter = QString::fromLatin1(c.presenter);
        // With an unreadable store "/presenter" goes to "/account" without passing "/auth", unlike
        // the verified user above. These lists only tell land() how many views to wait for; the
        // test compares the paths.
        QStringList accountViews{QStringLiteral("/account")}, presenterViews{QStringLiteral("/presenter"), presenter};
        if (account != QLatin1String("/account"))
            accountViews << account;
        EXPECT_EQ(land(QStringLiteral("/account"), accountViews), account) << c.name;
        EXPECT_EQ(land(QStringLiteral("/auth"), {"/auth"}), QStringLiteral("/auth")) << c.name;
        EXPECT_EQ(land(QStringLiteral("/presenter"), presenterViews), presenter) << c.name;
        EXPECT_EQ(land(QStringLiteral("/cinema"), {"/cinema"}), QStringLiteral("/cinema")) << c.name;
    }
}

} // namespace

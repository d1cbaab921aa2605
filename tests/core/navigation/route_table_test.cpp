/*
 * Checks the route table as data, then the router that uses it. The table tests look up routes by
 * path and name, match locations with their queries and build locations from names; the router
 * tests go, push, replace and step back, reading the stack as they move. A redirect guard answers
 * through a future, which the tests finish at once or hold open to make navigations overlap. The
 * stack runs from the bottom page to the visible one, and a page's key tells a kept page from a
 * rebuilt one.
 */
#include "core/navigation/app_router.h"
#include "core/navigation/route_table.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QSignalSpy>

namespace {
// Wraps a guard's verdict in a future that is already finished, so the router need not wait.
// nullopt lets the navigation through, a string sends it elsewhere. The future keeps the result
// after the local promise is gone, but finish() has to run first: a QPromise destroyed unfinished
// cancels its future.
QFuture<std::optional<QString>> answer(std::optional<QString> target)
{
    QPromise<std::optional<QString>> p;
    p.start();
    p.addResult(std::move(target));
    p.finish();
    return p.future();
}

QStringList paths(const AppRouter &router)
{
    QStringList list;
    for (const auto &p : router.stack())
        list.append(p.match.path);
    return list;
}

// A record handed along as extra.
struct ParentRecord
{
    int value = 0;
    // EXPECT_EQ needs this to compare the record taken out of the QVariant with the one put in.
    bool operator==(const ParentRecord &o) const { return value == o.value; }
};
} // namespace

// The macro must stand outside the unnamed namespace, because it specialises a global Qt template,
// and before the first fromValue of the type.
Q_DECLARE_METATYPE(ParentRecord)

TEST(RouteTable, EveryRouteOfTheTable)
{
    struct Case { const char *path; const char *name; bool shell; const char *parent; };
    const Case cases[] = {
        {"/cinema", "/cinema", true, ""},
        {"/cinema/cinema_detailes", "cinema_detailes", true, "/cinema"},
        {"/cinema/cinema_search", "cinema_search", true, "/cinema"},
        {"/cinema/cinema_category", "cinema_category", true, "/cinema"},
        {"/videoPlay", "/videoPlay", true, ""},
        {"/dicionary", "/dicionary", true, ""},
        {"/leitner", "/leitner", true, ""},
        {"/leitner/leitner_review", "leitner_review", true, "/leitner"},
        {"/setting", "/setting", true, ""},
        {"/aboutUs", "/aboutUs", true, ""},
        {"/account", "/account", true, ""},
        {"/auth", "/auth", true, ""},
        {"/auth/auth_forgetPassword", "auth_forgetPassword", true, "/auth"},
        {"/auth/auth_login", "auth_login", true, "/auth"},
        {"/auth/auth_resetPassword", "auth_resetPassword", true, "/auth"},
        {"/auth/auth_signup", "auth_signup", true, "/auth"},
        {"/auth/auth_verify", "auth_verify", true, "/auth"},
        {"/presenter", "/presenter", true, ""},
        {"/startup", "/startup", false, ""},
        {"/player", "/player", false, ""},
        {"/404", "/404", false, ""},
        {"/onboarding", "/onboarding", false, ""},
    };
    // Equal counts together with the lookups below mean that a route added to the table without a
    // row here fails the test.
    ASSERT_EQ(RouteTable::routes().size(), int(std::size(cases)));
    for (const Case &c : cases) {
        const RouteDef *r = RouteTable::byPath(QString::fromLatin1(c.path));
        ASSERT_NE(r, nullptr) << c.path;
        EXPECT_EQ(r->name, QLatin1String(c.name)) << c.path;
        EXPECT_EQ(r->shell, c.shell) << c.path;
        EXPECT_EQ(r->parent, QLatin1String(c.parent)) << c.path;
        // Compares pointers: both lookups must lead to the same table entry, not to equal copies.
        EXPECT_EQ(RouteTable::byName(QString::fromLatin1(c.name)), r) << c.path;
        EXPECT_TRUE(r->qml.startsWith(QLatin1String("page/")) && r->qml.endsWith(QLatin1String(".qml"))) << c.path;
    }
}

TEST(RouteTable, MatchingLocations)
{
    struct Case { const char *location; const char *path; bool unknown; };
    // An empty location and / both land on /startup, a trailing slash is ignored and case matters.
    // The review page needs a reviewType of 0 or 1; without it, or with another value, the path
    // exists but the location still counts as unknown and gets /404.
    const Case cases[] = {
        {"", "/startup", false},
        {"/", "/startup", false},
        {"/cinema", "/cinema", false},
        {"/cinema/", "/cinema", false},
        {"/cinema/cinema_search?text=x", "/cinema/cinema_search", false},
        {"/nowhere", "/404", true},
        {"/Cinema", "/404", true},
        {"/cinema/unknown", "/404", true},
        {"/leitner/leitner_review?reviewType=0", "/leitner/leitner_review", false},
        {"/leitner/leitner_review?reviewType=1", "/leitner/leitner_review", false},
        // A number that is not one of the page's modes is as unknown as a word.
        {"/leitner/leitner_review?reviewType=2", "/404", true},
        {"/leitner/leitner_review?reviewType=-1", "/404", true},
        {"/leitner/leitner_review", "/404", true},
        {"/leitner/leitner_review?reviewType=two", "/404", true},
    };
    for (const Case &c : cases) {
        const RouteMatch m = RouteTable::match(QString::fromLatin1(c.location));
        ASSERT_NE(m.route, nullptr) << c.location;
        EXPECT_EQ(m.route->path, QLatin1String(c.path)) << c.location;
        EXPECT_EQ(m.unknown, c.unknown) << c.location;
    }
}

TEST(RouteTable, PlayerQuery)
{
    struct Case { const char *query; QString title; std::optional<int> id; std::optional<QString> video; std::optional<QString> image; };
    // A number must fill the whole value, so 12a gives no id while -3 is accepted. Empty optional
    // values become nullopt, whereas a missing title becomes an empty string. In the fourth row
    // %20%26%20 decodes to an ampersand between spaces, so the query must be split before it is
    // decoded.
    const Case cases[] = {
        {"movieTitle=Up&subtitleId=12&videoUrl=http%3A%2F%2Fh%2Fv.mp4&backgroundImage=a.jpg",
         QStringLiteral("Up"), 12, QStringLiteral("http://h/v.mp4"), QStringLiteral("a.jpg")},
        {"movieTitle=Up&subtitleId=12a", QStringLiteral("Up"), std::nullopt, std::nullopt, std::nullopt},
        {"movieTitle=Up&subtitleId=&videoUrl=&backgroundImage=", QStringLiteral("Up"), std::nullopt, std::nullopt, std::nullopt},
        {"movieTitle=%D8%B3%D9%84%D8%A7%D9%85%20%26%20bye&subtitleId=-3", QStringLiteral("سلام & bye"), -3, std::nullopt, std::nullopt},
        {"subtitleId=7", QString(), 7, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const RouteMatch m = RouteTable::match(QStringLiteral("/player?") + QLatin1String(c.query));
        const PlayerRouteArgs a = PlayerRouteArgs::fromQuery(m.query);
        EXPECT_EQ(a.movieTitle, c.title) << c.query;
        EXPECT_EQ(a.subtitleId, c.id) << c.query;
        EXPECT_EQ(a.videoUrl, c.video) << c.query;
        EXPECT_EQ(a.backgroundImage, c.image) << c.query;
    }
}

TEST(RouteTable, NamedLocationsEncodeTheirQuery)
{
    // A raw & in the title would end the parameter after A, so the location has to escape it;
    // matching it back must give the title whole and leave subtitleId at 5.
    const QString location = RouteTable::locationOf(
        QStringLiteral("/player"), {{QStringLiteral("movieTitle"), QStringLiteral("A&B=C ?")},
                                    {QStringLiteral("subtitleId"), QStringLiteral("5")}});
    const RouteMatch m = RouteTable::match(location);
    EXPECT_EQ(m.path, QStringLiteral("/player"));
    EXPECT_EQ(m.queryValue(QStringLiteral("movieTitle")), QStringLiteral("A&B=C ?"));
    EXPECT_EQ(m.queryValue(QStringLiteral("subtitleId")), QStringLiteral("5"));
    // Takes a route name and returns the full path with the parent in front, and no question mark
    // when the query is empty.
    EXPECT_EQ(RouteTable::locationOf(QStringLiteral("cinema_search"), {}), QStringLiteral("/cinema/cinema_search"));
}

TEST(AppRouter, GoPushPopAndBack)
{
    AppRouter router;
    // Attached before the first go, so that the count below covers the whole sequence.
    QSignalSpy changed(&router, &AppRouter::locationChanged);
    router.go(QStringLiteral("/startup"));
    EXPECT_EQ(paths(router), QStringList{QStringLiteral("/startup")});
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.back()) << "Escape on the first page does nothing";

    router.go(QStringLiteral("/cinema"));
    EXPECT_EQ(paths(router), QStringList{QStringLiteral("/cinema")}) << "go replaces the stack";
    router.push(QStringLiteral("/player?movieTitle=x"));
    EXPECT_EQ(router.location(), QStringLiteral("/player?movieTitle=x"));
    EXPECT_FALSE(router.topIsShell());
    EXPECT_TRUE(router.hasShellPages());
    EXPECT_TRUE(router.back());
    EXPECT_EQ(router.location(), QStringLiteral("/cinema"));
    EXPECT_TRUE(router.topIsShell());
    // Two go calls, one push and one successful back make four; the refused back on /startup must
    // not signal.
    EXPECT_EQ(changed.count(), 4);

    router.go(QStringLiteral("/auth/auth_login"));
    EXPECT_EQ(paths(router), (QStringList{QStringLiteral("/auth"), QStringLiteral("/auth/auth_login")}))
        << "a sub-page reached with go keeps its parent below it";
}

TEST(AppRouter, ReplaceSwapsOnlyTheTopPage)
{
    AppRouter router;
    router.replace(QStringLiteral("/setting"));
    EXPECT_EQ(paths(router), QStringList{QStringLiteral("/setting")}) << "an empty stack gets the page";
    router.go(QStringLiteral("/cinema"));
    router.push(QStringLiteral("/dicionary"));
    router.replace(QStringLiteral("/leitner"));
    EXPECT_EQ(paths(router), (QStringList{QStringLiteral("/cinema"), QStringLiteral("/leitner")}));
    const int key = router.topKey();
    router.replace(QStringLiteral("/aboutUs"));
    EXPECT_NE(router.topKey(), key) << "a fresh page, not the old one renamed";
    EXPECT_TRUE(router.back());
    EXPECT_EQ(router.location(), QStringLiteral("/cinema"));
}

// A sub-page that takes over from its parent on top stands on it, as one reached with go does;
// a sub-page taking over from another swaps only that one.
TEST(AppRouter, ReplaceByASubPageOfTheTopKeepsTheParent)
{
    AppRouter router;
    router.go(QStringLiteral("/cinema"));
    router.push(QStringLiteral("/auth"));
    // Kept to tell later whether the /auth page survived the replace or was rebuilt at the same
    // path.
    const int auth = router.topKey();
    router.replace(QStringLiteral("/auth/auth_login"));
    EXPECT_EQ(paths(router), (QStringList{QStringLiteral("/cinema"), QStringLiteral("/auth"), QStringLiteral("/auth/auth_login")}));
    EXPECT_EQ(router.stack().at(1).key, auth) << "the parent itself, not a new one";
    // The top is now /auth/auth_login, a sibling, so it is swapped and the depth stays at three.
    router.replace(QStringLiteral("/auth/auth_signup"));
    EXPECT_EQ(paths(router), (QStringList{QStringLiteral("/cinema"), QStringLiteral("/auth"), QStringLiteral("/auth/auth_signup")}));
    EXPECT_TRUE(router.back());
    EXPECT_EQ(router.location(), QStringLiteral("/auth"));
}

// While the guard has not answered, the router says it is navigating; a pop ends that.
TEST(AppRouter, NavigatingWhileTheGuardAnswers)
{
    AppRouter router;
    // Held by the test so that the answer for /account comes only when the test gives it. The
    // guard captures it by reference and must not be called once it is gone.
    QPromise<std::optional<QString>> verdict;
    verdict.start();
    router.setRedirect([&](const RouteMatch &m) {
        if (m.path == QLatin1String("/account"))
            return verdict.future();
        QPromise<std::optional<QString>> none;
        none.start();
        none.addResult(std::nullopt);
        none.finish();
        return none.future();
    });
    router.go(QStringLiteral("/cinema"));
    EXPECT_FALSE(router.navigating()) << "an answer at once leaves nothing waiting";
    router.push(QStringLiteral("/account"));
    EXPECT_TRUE(router.navigating());
    // nullopt lets the push through. The router may pick up the answer in a later turn of the
    // event loop, hence the wait instead of a direct check.
    verdict.addResult(std::nullopt);
    verdict.finish();
    ASSERT_TRUE(waitUntil([&] { return router.location() == QLatin1String("/account"); }, 5000));
    EXPECT_FALSE(router.navigating());
}

TEST(AppRouter, ExtraRecordTravelsWithThePage)
{
    AppRouter router;
    router.go(QStringLiteral("/cinema"));
    // The query becomes part of the location, while the record travels beside it as a QVariant and
    // must come back with its type and value.
    router.pushNamed(QStringLiteral("cinema_search"), {{QStringLiteral("text"), QStringLiteral("up")}},
                     QVariant::fromValue(ParentRecord{41}));
    const auto *top = router.top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->match.path, QStringLiteral("/cinema/cinema_search"));
    EXPECT_EQ(top->extra.value<ParentRecord>(), ParentRecord{41});
    // The same page as a map, looked up by key; its name is the route's own, without the parent's
    // path.
    const QVariantMap route = router.routeOf(top->key);
    EXPECT_EQ(route.value(QStringLiteral("extra")).value<ParentRecord>(), ParentRecord{41});
    EXPECT_EQ(route.value(QStringLiteral("query")).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("up"));
    EXPECT_EQ(route.value(QStringLiteral("name")).toString(), QStringLiteral("cinema_search"));
}

TEST(AppRouter, UnknownLocationShowsTheNotFoundPage)
{
    AppRouter router;
    router.go(QStringLiteral("/no/such/page"));
    ASSERT_NE(router.top(), nullptr);
    EXPECT_EQ(router.top()->match.route->path, QStringLiteral("/404"));
    EXPECT_TRUE(router.top()->match.unknown);
}

TEST(AppRouter, RedirectIsGuardedAgainAndLoopsStop)
{
    AppRouter router;
    QStringList seen;
    // The guard logs each path it is asked about, which shows that the target of a redirect is put
    // to it as well: /account leads to /auth, and /auth is then checked in turn.
    router.setRedirect([&seen](const RouteMatch &m) {
        seen.append(m.path);
        if (m.path == QLatin1String("/account"))
            return answer(QStringLiteral("/auth"));
        if (m.path == QLatin1String("/loop"))
            return answer(QStringLiteral("/loop2"));
        if (m.path == QLatin1String("/loop2"))
            return answer(QStringLiteral("/loop"));
        return answer(std::nullopt);
    });
    router.go(QStringLiteral("/account"));
    EXPECT_EQ(router.location(), QStringLiteral("/auth"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("/account"), QStringLiteral("/auth")}));

    // /loop and /loop2 send each other on without end. The test asks only that go returns with
    // some page on the stack, not which one.
    router.go(QStringLiteral("/loop"));
    ASSERT_NE(router.top(), nullptr) << "a redirect loop ends on a page rather than hanging";
}

TEST(AppRouter, SlowGuardLetsTheLatestNavigationWin)
{
    AppRouter router;
    // Started at the guard's first call, where it becomes the open answer to /setting. Later calls
    // get a finished answer, so the second navigation overtakes the first.
    QPromise<std::optional<QString>> slow;
    bool first = true;
    router.setRedirect([&](const RouteMatch &) {
        if (first) {
            first = false;
            slow.start();
            return slow.future();
        }
        return answer(std::nullopt);
    });
    router.go(QStringLiteral("/setting"));  // waits for the guard
    router.go(QStringLiteral("/leitner"));  // answered at once
    EXPECT_EQ(router.location(), QStringLiteral("/leitner"));
    // The answer now arrives for a navigation that has been overtaken. processEvents gives a
    // queued continuation the chance to run; without it the last check could pass merely because
    // nothing had happened yet.
    slow.addResult(std::nullopt);
    slow.finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(router.location(), QStringLiteral("/leitner")) << "the stale navigation is dropped";
}

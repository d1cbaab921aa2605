/*
 * Holds the fixed table of pages and translates between location text and routes. match() tidies a
 * location, looks its path up and falls back to the not-found route; locationOf() goes the other
 * way, from a name and query items to text that match() can read. The table is built once, on
 * first use, and the route pointers handed out lead into it. The last two functions read typed
 * arguments out of a query.
 */
#include "core/navigation/route_table.h"

#include "core/models/leitner_review_type.h"

#include <QUrl>

namespace {

QList<RouteDef> buildRoutes()
{
    // A top page has its path as its name too, so it is looked up by name as "/cinema", slash
    // included.
    auto top = [](const char *path, const char *qml, bool shell, const char *title) {
        return RouteDef{QString::fromLatin1(path), QString::fromLatin1(path), QString::fromLatin1(qml), shell, {}, {},
                        QString::fromUtf8(title)};
    };
    // A sub-page's path is made from its parent and name: "/cinema" and "cinema_search" give
    // "/cinema/cinema_search". It is always a shell page, and the parent must be the path of a
    // route in the table, since the router matches it to put that page below.
    auto sub = [](const char *parent, const char *name, const char *qml, const char *extra, const char *title) {
        const QString p = QString::fromLatin1(parent);
        return RouteDef{p + QLatin1Char('/') + QString::fromLatin1(name), QString::fromLatin1(name),
                        QString::fromLatin1(qml), true, p, QString::fromLatin1(extra), QString::fromUtf8(title)};
    };
    // Paths and names are compared exactly as spelled here, case included, so a changed spelling
    // breaks the locations that use it.
    return {
        top("/cinema", "page/cinema/CinemaScreen.qml", true, "Cinema"),
        sub("/cinema", "cinema_detailes", "page/cinema/CinemaScreenItemDetailsPage.qml", "CinemaData", "Item details"),
        sub("/cinema", "cinema_search", "page/cinema/CinemaScreenSearchPage.qml", "CinemaData", "Search"),
        sub("/cinema", "cinema_category", "page/cinema/CinemaScreenCategoryitemsPage.qml", "CinemaData", "Category"),
        top("/videoPlay", "page/video_play/VideoPlayScreen.qml", true, "Player"),
        top("/dicionary", "page/dictionary/DictionaryScreen.qml", true, "Dictionary"),
        top("/leitner", "page/leitner/LeitnerScreen.qml", true, "Leitner box"),
        sub("/leitner", "leitner_review", "page/leitner/LeitnerScreenReviewWordsPage.qml", "LeitnerData", "Review"),
        top("/setting", "page/setting/SettingScreen.qml", true, "Settings"),
        top("/aboutUs", "page/about_us/AboutUsScreen.qml", true, "About"),
        top("/account", "page/account/AccountScreen.qml", true, "Account"),
        top("/auth", "page/auth/AuthScreen.qml", true, "Sign in"),
        sub("/auth", "auth_forgetPassword", "page/auth/AuthScreenForgetPasswordPage.qml", "AuthData", "Forgotten password"),
        sub("/auth", "auth_login", "page/auth/AuthScreenLoginPage.qml", "AuthData", "Login"),
        sub("/auth", "auth_resetPassword", "page/auth/AuthScreenResetPasswordPage.qml", "AuthData", "Reset password"),
        sub("/auth", "auth_signup", "page/auth/AuthScreenSignupPage.qml", "AuthData", "Sign-up"),
        sub("/auth", "auth_verify", "page/auth/AuthScreenVerifyPage.qml", "AuthData", "Verification"),
        top("/presenter", "page/presenter/PresenterScreen.qml", true, "Presenter panel"),
        top("/startup", "page/startup/StartupScreen.qml", false, "Start-up"),
        top("/player", "page/player/PlayerScreen.qml", false, "Player"),
        top("/404", "page/not_found/NotFoundScreen.qml", false, "Not found"),
        top("/onboarding", "page/onboarding/OnboardingScreen.qml", false, "Onboarding"),
    };
}

// Gives one leading slash when there is none and drops trailing ones, so "cinema//" becomes
// "/cinema". The size check keeps a lone "/" from being cut to nothing.
QString normalisePath(QString path)
{
    if (path.isEmpty())
        return QStringLiteral("/");
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QVariantMap RouteMatch::queryMap() const
{
    QVariantMap map;
    // A repeated key keeps its last value here, while queryItemValue, which the argument readers
    // below use, takes the first.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        map.insert(item.first, item.second);
    return map;
}

const QList<RouteDef> &RouteTable::routes()
{
    // Never changed after it is built, so pointers to its routes stay valid while pages hold them.
    static const QList<RouteDef> table = buildRoutes();
    return table;
}

const RouteDef *RouteTable::byPath(const QString &path)
{
    for (const RouteDef &r : routes())
        if (r.path == path)
            return &r;
    return nullptr;
}

const RouteDef *RouteTable::byName(const QString &name)
{
    for (const RouteDef &r : routes())
        if (r.name == name)
            return &r;
    return nullptr;
}

RouteMatch RouteTable::match(const QString &location)
{
    // Only the path and query are used; a scheme, host or fragment in the text has no effect on
    // the match.
    const QUrl url(location.trimmed().isEmpty() ? QStringLiteral("/") : location.trimmed());
    RouteMatch m;
    m.path = normalisePath(url.path(QUrl::FullyDecoded));
    if (m.path == QLatin1String("/"))
        m.path = initialLocation;
    m.query = QUrlQuery(url);
    m.route = byPath(m.path);
    // The review page cannot open without a valid mode, so a bad or missing reviewType makes the
    // location unknown.
    if (m.route && m.route->name == QLatin1String("leitner_review") && !parseReviewType(m.query))
        m.route = nullptr;
    if (!m.route) {
        m.unknown = true;
        // The table must contain notFoundPath, as callers use the route unchecked. Only the route
        // is swapped: path and location still say what was asked for.
        m.route = byPath(notFoundPath);
    }
    // Rebuilt from the tidied parts, so "cinema/?a=1" and "/cinema?a=1" give the same location,
    // which the router relies on when it compares a redirect with it.
    const QString q = m.query.toString(QUrl::FullyEncoded);
    m.location = q.isEmpty() ? m.path : m.path + QLatin1Char('?') + q;
    return m;
}

QString RouteTable::locationOf(const QString &name, const QList<QPair<QString, QString>> &query)
{
    const RouteDef *r = byName(name);
    QString path = r ? r->path : name;
    QUrlQuery q;
    // QUrlQuery takes "%" as the start of an encoded character, so a plain one must be encoded
    // first. The value "50% & up" goes in as "50%25%20%26%20up" and reads back unchanged; without
    // this its "&" could be taken for a separator.
    for (const auto &item : query)
        q.addQueryItem(QString(item.first).replace(QLatin1Char('%'), QStringLiteral("%25")),
                       QUrl::toPercentEncoding(item.second));
    const QString text = q.toString(QUrl::FullyEncoded);
    return text.isEmpty() ? path : path + QLatin1Char('?') + text;
}

PlayerRouteArgs PlayerRouteArgs::fromQuery(const QUrlQuery &query)
{
    PlayerRouteArgs args;
    auto value = [&](const char *key) { return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
    args.movieTitle = value("movieTitle");
    bool ok = false;
    const QString id = value("subtitleId");
    const qint64 number = id.toLongLong(&ok, 10);
    // An id that is missing or not a whole decimal number, such as "12a", leaves the field at its
    // default instead of storing the 0 that a failed conversion gives.
    if (ok && !id.trimmed().isEmpty())
        args.subtitleId = number;
    // An empty value counts as absent, so the field keeps its default.
    if (const QString v = value("videoUrl"); !v.isEmpty())
        args.videoUrl = v;
    if (const QString b = value("backgroundImage"); !b.isEmpty())
        args.backgroundImage = b;
    return args;
}

// Gives none for a missing, non-decimal or unknown mode, which match() turns into the not-found
// page.
std::optional<int> parseReviewType(const QUrlQuery &query)
{
    const QString text = query.queryItemValue(QStringLiteral("reviewType"), QUrl::FullyDecoded);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Only the page's two modes: any other number would fail when the page reads its mode.
    if (!ok || !LeitnerReviewTypes::isValue(value))
        return std::nullopt;
    return value;
}

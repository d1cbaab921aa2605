#pragma once

#include <QList>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>

#include <optional>

// One route of the application. A sub-route's path is its parent's path, a
// slash and its own path; its name is its own path. The page is a QML file of
// the "Vesk" module (qrc:/Vesk/<qml>).
struct RouteDef
{
    QString path;
    QString name;
    QString qml;
    bool shell = false;     // framed by the dashboard (shell navigator)
    QString parent;         // full path of the parent route, empty for top-level routes
    QString extraType;      // the state record a sub-page receives as extra, if any
    QString title;          // shown by placeholder pages
};

// The result of matching a location against the table.
struct RouteMatch
{
    const RouteDef *route = nullptr;
    QString location;       // normalised path plus query
    QString path;
    QUrlQuery query;
    bool unknown = false;   // nothing matched: route is the not-found page

    QString queryValue(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    QVariantMap queryMap() const;
};

namespace RouteTable {

inline const QString initialLocation = QStringLiteral("/startup");
inline const QString notFoundPath = QStringLiteral("/404");
// The dashboard frame around shell pages, and the plain frame used while that
// file does not exist.
inline const QString shellFrameQml = QStringLiteral("widget/_base/DashboardScaffold.qml");
inline const QString plainShellFrameQml = QStringLiteral("base/PlainShellFrame.qml");

const QList<RouteDef> &routes();
const RouteDef *byPath(const QString &path);
const RouteDef *byName(const QString &name);

// Matches a location ("/player?movieTitle=x"); "" and "/" mean the initial
// location. An unknown path, or a review page whose "reviewType" is not one of
// its modes ("0" or "1"), gives the not-found page.
RouteMatch match(const QString &location);

// The location of a named route with query parameters (values in map order).
QString locationOf(const QString &name, const QList<QPair<QString, QString>> &query);

} // namespace RouteTable

// What the player page reads from its location.
struct PlayerRouteArgs
{
    QString movieTitle;                 // "" when the location carries none (deep links)
    std::optional<qint64> subtitleId;   // decimal integer, else none
    std::optional<QString> videoUrl;    // missing or empty gives none
    std::optional<QString> backgroundImage;

    static PlayerRouteArgs fromQuery(const QUrlQuery &query);
};

// The "reviewType" of the Leitner review page, when it is one of its modes (0 or 1).
std::optional<int> parseReviewType(const QUrlQuery &query);

/*
 * Keeps the stack of pages and decides how a navigation changes it. go, push, replace and
 * pushNamed end in _navigate, which matches the location, asks the redirect hook, follows a
 * redirect and hands the accepted match to _apply, where new pages enter the model. The hook may
 * answer later, so a navigation carries a serial and is ignored once that is out of date. data()
 * and routeMap() read match.route without a null check, so pages must come from RouteTable::match.
 */
#include "core/navigation/app_router.h"

#include "core/util/log.h"

#include <QFile>

namespace {
constexpr int kMaxRedirects = 8;
}

QVariant PageStackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _pages.size())
        return {};
    const Page &p = _pages.at(index.row());
    switch (role) {
    case KeyRole: return p.key;
    case QmlRole: return p.match.route->qml;
    case ShellRole: return p.match.route->shell;
    // Worked out from the current size, so push() and pop() must report the change for the row
    // below themselves.
    case IsTopRole: return index.row() == _pages.size() - 1;
    case RouteRole: return routeMap(p);
    case TitleRole: return p.match.route->title;
    }
    return {};
}

QHash<int, QByteArray> PageStackModel::roleNames() const
{
    return {{KeyRole, "key"}, {QmlRole, "qml"}, {ShellRole, "shell"},
            {IsTopRole, "isTop"}, {RouteRole, "route"}, {TitleRole, "title"}};
}

QVariantMap PageStackModel::routeMap(const Page &p)
{
    return {{QStringLiteral("key"), p.key},
            {QStringLiteral("location"), p.match.location},
            {QStringLiteral("path"), p.match.path},
            {QStringLiteral("name"), p.match.route->name},
            {QStringLiteral("title"), p.match.route->title},
            {QStringLiteral("unknown"), p.match.unknown},
            {QStringLiteral("query"), p.match.queryMap()},
            {QStringLiteral("extra"), p.extra}};
}

void PageStackModel::push(Page page)
{
    const int row = int(_pages.size());
    beginInsertRows({}, row, row);
    _pages.append(std::move(page));
    endInsertRows();
    // The old top row has lost IsTopRole. This comes after the insert, so a view that reads the
    // role again sees the new size.
    if (row > 0)
        emit dataChanged(index(row - 1), index(row - 1), {IsTopRole});
    emit countChanged();
}

void PageStackModel::pop()
{
    if (_pages.isEmpty())
        return;
    const int row = int(_pages.size()) - 1;
    beginRemoveRows({}, row, row);
    _pages.removeLast();
    endRemoveRows();
    if (row > 0)
        emit dataChanged(index(row - 1), index(row - 1), {IsTopRole});
    emit countChanged();
}

// Needs a non-empty stack: with none, row would be -1. The row is removed and inserted rather than
// changed, so views build a new item for the new page. The count ends as it began, hence no
// countChanged.
void PageStackModel::replaceTop(Page page)
{
    const int row = int(_pages.size()) - 1;
    beginRemoveRows({}, row, row);
    _pages.removeLast();
    endRemoveRows();
    beginInsertRows({}, row, row);
    _pages.append(std::move(page));
    endInsertRows();
}

void PageStackModel::replaceAll(QList<Page> pages)
{
    beginResetModel();
    _pages = std::move(pages);
    endResetModel();
    emit countChanged();
}

AppRouter::AppRouter(QObject *parent) : QObject(parent)
{
    // Until setRedirect is called, every location is let through by a future that is already
    // finished.
    _redirect = [](const RouteMatch &) {
        QPromise<std::optional<QString>> none;
        none.start();
        none.addResult(std::nullopt);
        none.finish();
        return none.future();
    };
}

// Taking a new serial outdates a navigation still waiting for the hook, so the latest call wins
// whatever order the answers come in.
void AppRouter::go(const QString &location, const QVariant &extra) { _navigate(Op::Go, location, extra, ++_serial, 0); }

void AppRouter::push(const QString &location, const QVariant &extra) { _navigate(Op::Push, location, extra, ++_serial, 0); }

void AppRouter::replace(const QString &location, const QVariant &extra)
{
    _navigate(Op::Replace, location, extra, ++_serial, 0);
}

// The map is walked in key order, so the query items come out sorted by key. A name that no route
// has is used as the path itself.
void AppRouter::pushNamed(const QString &name, const QVariantMap &query, const QVariant &extra)
{
    QList<QPair<QString, QString>> items;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        items.append({it.key(), it.value().toString()});
    push(RouteTable::locationOf(name, items), extra);
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    ++_serial; // a navigation still waiting for its guard no longer applies
    // The outdated answer returns early in _navigate and would leave the flag set, so it is
    // cleared here.
    _setNavigating(false);
    _model.pop();
    emit locationChanged();
}

bool AppRouter::back()
{
    if (!canPop())
        return false;
    pop();
    return true;
}

void AppRouter::_navigate(Op op, const QString &location, const QVariant &extra, int serial, int redirects)
{
    const RouteMatch m = RouteTable::match(location);
    QFuture<std::optional<QString>> verdict = _redirect(m);
    auto decide = [this, op, m, extra, serial, redirects](const std::optional<QString> &target) {
        // The flag is left alone here, as it now belongs to the newer navigation.
        if (serial != _serial)
            return; // a later navigation won
        _setNavigating(false);
        // A redirect to the location already matched counts as acceptance, otherwise it would
        // loop. A followed redirect keeps the serial, being the same navigation, but drops
        // `extra`, which was meant for the first target. Hops are numbered from 0, so at most
        // eight are followed.
        if (target && *target != m.location && redirects < kMaxRedirects) {
            _navigate(op, *target, {}, serial, redirects + 1);
            return;
        }
        if (target && redirects >= kMaxRedirects)
            Log::e(QStringLiteral("Too many redirects at ") + m.location);
        _apply(op, m, extra);
    };
    // A ready answer is used within the call, so the stack has changed by the time go() returns
    // and `navigating` never turns on for it.
    if (verdict.isFinished()) {
        decide(verdict.resultCount() > 0 ? verdict.result() : std::nullopt);
        return;
    }
    _setNavigating(true);
    // With `this` as context, the answer is handled in the router's thread and not after the
    // router is destroyed. A failing guard leaves the stack as it was.
    verdict.then(this, decide).onFailed(this, [this, m, serial](const std::exception &) {
        if (serial == _serial) {
            _setNavigating(false);
            Log::e(QStringLiteral("Route guard failed for ") + m.location);
        }
    });
}

void AppRouter::_apply(Op op, const RouteMatch &match, const QVariant &extra)
{
    // Keys start at 1 and are not reused, so topKey() can answer 0 for an empty stack.
    PageStackModel::Page page{_nextKey++, match, extra};
    if (op == Op::Push) {
        _model.push(std::move(page));
    } else if (op == Op::Replace && _model.rowCount() > 0) {
        // A sub-page stands on its parent: the parent on top that it takes over from stays
        // under it, as a sub-page reached with go has its parent below it.
        const PageStackModel::Page &current = _model.pages().last();
        // With /auth on top, replacing with /auth/auth_login pushes and gives two pages; with
        // /auth/auth_signup on top it swaps that page.
        if (!match.route->parent.isEmpty() && current.match.route && !current.match.unknown
            && current.match.path == match.route->parent)
            _model.push(std::move(page));
        else
            _model.replaceTop(std::move(page));
    } else if (op == Op::Replace) {
        _model.push(std::move(page));
    } else {
        QList<PageStackModel::Page> pages;
        // A sub-page reached with go keeps its parent below it.
        if (!match.route->parent.isEmpty())
            pages.append({_nextKey++, RouteTable::match(match.route->parent), {}});
        // The page took its key before its parent did: a first go to /cinema/cinema_search gives
        // the parent key 2 and the page key 1. Keys identify pages and say nothing about their
        // order.
        pages.append(std::move(page));
        _model.replaceAll(std::move(pages));
    }
    // Sent even when the location text is the same, since the top key has changed.
    emit locationChanged();
}

void AppRouter::_setNavigating(bool navigating)
{
    if (navigating == _navigating)
        return;
    _navigating = navigating;
    emit navigatingChanged();
}

QString AppRouter::location() const
{
    const auto *p = top();
    return p ? p->match.location : QString();
}

int AppRouter::topKey() const
{
    const auto *p = top();
    return p ? p->key : 0;
}

bool AppRouter::topIsShell() const
{
    const auto *p = top();
    return p && p->match.route->shell;
}

bool AppRouter::hasShellPages() const
{
    for (const auto &p : _model.pages())
        if (p.match.route->shell)
            return true;
    return false;
}

// The pointer leads into the model's list and holds only until the stack next changes.
const PageStackModel::Page *AppRouter::top() const
{
    const auto &pages = _model.pages();
    return pages.isEmpty() ? nullptr : &pages.last();
}

QString AppRouter::shellFrameUrl() const
{
    // ":/" is the file form and "qrc:/" the URL form of the same resource path, so the check and
    // the result must name the same folder.
    const QString file = QFile::exists(QStringLiteral(":/Vesk/") + RouteTable::shellFrameQml)
        ? RouteTable::shellFrameQml
        : RouteTable::plainShellFrameQml;
    return QStringLiteral("qrc:/Vesk/") + file;
}

QVariantList AppRouter::routeList() const
{
    QVariantList list;
    for (const RouteDef &r : RouteTable::routes())
        list.append(QVariantMap{{QStringLiteral("path"), r.path},
                                {QStringLiteral("name"), r.name},
                                {QStringLiteral("title"), r.title},
                                {QStringLiteral("shell"), r.shell},
                                {QStringLiteral("parent"), r.parent}});
    return list;
}

QVariantMap AppRouter::routeOf(int key) const
{
    for (const auto &p : _model.pages())
        if (p.key == key)
            return PageStackModel::routeMap(p);
    return {};
}

#pragma once

#include "core/navigation/route_table.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

// The page stack the window shows, one row per page (the shell pages and the
// root pages share it; the root view shows the top one, without transitions).
class PageStackModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles { KeyRole = Qt::UserRole + 1, QmlRole, ShellRole, IsTopRole, RouteRole, TitleRole };

    struct Page
    {
        int key = 0;
        RouteMatch match;
        QVariant extra;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_pages.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Page> &pages() const { return _pages; }
    void push(Page page);
    void pop();
    void replaceTop(Page page);
    void replaceAll(QList<Page> pages);

    // What a page's route looks like to QML and to its screen state.
    static QVariantMap routeMap(const Page &page);

signals:
    void countChanged();

private:
    QList<Page> _pages;
};

// The application's router. Navigation runs through the redirect hook (the
// route guard) first; a redirect is matched and guarded again.
class AppRouter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int topKey READ topKey NOTIFY locationChanged)
    Q_PROPERTY(bool topIsShell READ topIsShell NOTIFY locationChanged)
    Q_PROPERTY(bool hasShellPages READ hasShellPages NOTIFY locationChanged)
    // The dashboard frame around shell pages (the plain frame while the
    // dashboard's file does not exist).
    Q_PROPERTY(QString shellFrameUrl READ shellFrameUrl CONSTANT)
    Q_PROPERTY(QAbstractListModel *pages READ pages CONSTANT)
    // A navigation is waiting for the route guard's answer.
    Q_PROPERTY(bool navigating READ navigating NOTIFY navigatingChanged)

public:
    // Answers a location to go to instead, or none.
    using Redirect = std::function<QFuture<std::optional<QString>>(const RouteMatch &)>;

    explicit AppRouter(QObject *parent = nullptr);

    void setRedirect(Redirect redirect) { _redirect = std::move(redirect); }

    // Replaces the stack with the location (a sub-page comes with its parent below it).
    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {});
    // Swaps the page on top for the location (pushes when the stack is empty, and puts a
    // sub-page over its parent when the parent is on top).
    Q_INVOKABLE void replace(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE void pushNamed(const QString &name, const QVariantMap &query = {}, const QVariant &extra = {});
    Q_INVOKABLE bool canPop() const { return _model.rowCount() > 1; }
    Q_INVOKABLE void pop();
    // Escape: back one page when there is one.
    Q_INVOKABLE bool back();

    // The location of the page on top, path and query.
    QString location() const;
    int topKey() const;
    bool topIsShell() const;
    bool hasShellPages() const;
    QString shellFrameUrl() const;
    // Every route: path, name, title, shell, parent (placeholder pages list them).
    Q_INVOKABLE QVariantList routeList() const;
    // The page of a key in the stack, as its screen state sees it; empty when gone.
    Q_INVOKABLE QVariantMap routeOf(int key) const;
    QAbstractListModel *pages() { return &_model; }
    const QList<PageStackModel::Page> &stack() const { return _model.pages(); }
    const PageStackModel::Page *top() const;
    bool navigating() const { return _navigating; }

signals:
    void locationChanged();
    void navigatingChanged();

private:
    enum class Op { Go, Push, Replace };
    void _navigate(Op op, const QString &location, const QVariant &extra, int serial, int redirects);
    void _apply(Op op, const RouteMatch &match, const QVariant &extra);
    void _setNavigating(bool navigating);

    PageStackModel _model;
    Redirect _redirect;
    int _nextKey = 1;
    int _serial = 0;
    bool _navigating = false;
};

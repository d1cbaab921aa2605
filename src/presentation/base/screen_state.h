#pragma once

#include "presentation/base/view_model.h"

#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The state of a full screen: asks the view-model factory for a fresh view
// model of viewModelType when the screen is complete, hands a sub-page's
// parent record (the route's extra) to it, listens to incoming links, and
// disposes the view model with the screen. QML pages derive from Screen
// (Screen.qml), which is this item:
//
//   Screen { viewModelType: "CinemaViewModel"
//            Text { text: viewModel.state.searchedText } }
class ScreenState : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString viewModelType READ viewModelType WRITE setViewModelType NOTIFY viewModelTypeChanged)
    Q_PROPERTY(ViewModelBase *viewModel READ viewModel NOTIFY viewModelChanged)
    // The page's route: key, location, path, name, title, query, extra.
    Q_PROPERTY(QVariantMap route READ route WRITE setRoute NOTIFY routeChanged)
    // Set by the navigator when it loads the page: the page's key in the router's stack.
    Q_PROPERTY(int routeKey READ routeKey WRITE setRouteKey NOTIFY routeChanged)
    // The record this page keeps of its own (a sub-page's parent record).
    Q_PROPERTY(QVariant stateData READ stateData NOTIFY routeChanged)
    Q_PROPERTY(QVariantMap query READ query NOTIFY routeChanged)
    // Only the topmost page acts on an incoming link.
    Q_PROPERTY(bool isTopmost READ isTopmost NOTIFY topmostChanged)

public:
    explicit ScreenState(QQuickItem *parent = nullptr);
    ~ScreenState() override;

    QString viewModelType() const { return _viewModelType; }
    void setViewModelType(const QString &type);
    ViewModelBase *viewModel() const { return _viewModel.get(); }
    std::shared_ptr<ViewModelBase> viewModelShared() const { return _viewModel; }

    QVariantMap route() const { return _route; }
    int routeKey() const { return _route.value(QStringLiteral("key")).toInt(); }
    void setRouteKey(int key);
    void setRoute(const QVariantMap &route);
    QVariant stateData() const { return _route.value(QStringLiteral("extra")); }
    QVariantMap query() const { return _route.value(QStringLiteral("query")).toMap(); }
    bool isTopmost() const;
    // A page of the router that is not on top: another page covers it, or it
    // is leaving the stack. A screen shown outside the router is never covered.
    bool isCovered() const { return routeKey() != 0 && !isTopmost(); }

    // Opens the player for a decoded link: "/player" with "subtitleCode",
    // "videoUrl", "backgroundImage", "subtitleId" and an empty "movieTitle".
    // A video that is not an https address and an image that is not a path on
    // the image host are dropped (the link comes from any web page). A player
    // already on top is replaced rather than stacked.
    Q_INVOKABLE void navigateToPlayer(const QString &code, const QString &image, const QVariant &id,
                                      const QString &video);

signals:
    void viewModelTypeChanged();
    void viewModelChanged();
    void routeChanged();
    void topmostChanged();
    // An incoming link reached this (topmost) screen.
    void appLink(const QString &link);
    // The page is on top again after another page stood over it.
    void uncovered();

protected:
    void componentComplete() override;
    // Called for each link while this screen is topmost; the default emits
    // appLink and opens the player for a link of the application's scheme, and
    // the local-file player for a file (see HandedOverFiles).
    virtual void onAppLink(const QString &link);
    // Called once each time the page stops being the one on top: another page
    // came over it, or it left the stack. A page that plays something pauses it.
    virtual void onLeftTop() {}
    // Decodes a scheme link and opens the player; false when it does not decode.
    bool openLink(const QString &link);

private:
    void initState();
    void initAppLink();
    void _followTop();

    QString _viewModelType;
    bool _wasTopmost = false;
    bool _covered = false;
    QVariantMap _route;
    std::shared_ptr<ViewModelBase> _viewModel;
};

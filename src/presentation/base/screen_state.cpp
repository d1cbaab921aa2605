/*
 * Ties a full screen's life to the router and the link source. The constructor follows the
 * router's location, the route or its key tells which stack entry the page is, and completion
 * builds the view model, publishes the route's extra into it and starts listening for links. A
 * link is then either decoded into a player route or passed on as a file. The destructor disposes
 * the view model.
 */
#include "presentation/base/screen_state.h"

#include "core/config/constants.h"
#include "core/di/view_model_factory.h"
#include "core/navigation/app_link_source.h"
#include "core/navigation/deep_link.h"
#include "core/util/error_text.h"
#include "core/util/log.h"
#include "core/util/variant_id.h"
#include "presentation/base/global_provider.h"
#include "presentation/base/handed_over_files.h"
#include "presentation/base/view_model_release.h"

#include <QQmlEngine>

ScreenState::ScreenState(QQuickItem *parent) : QQuickItem(parent)
{
    auto router = GlobalProvider::appRouter();
    connect(router.get(), &AppRouter::locationChanged, this, &ScreenState::topmostChanged);
    // Both a router move and a new route emit topmostChanged, so this one connection sees either
    // cause.
    connect(this, &ScreenState::topmostChanged, this, &ScreenState::_followTop);
}

void ScreenState::_followTop()
{
    // Compares with the last known state, so only a change from top to covered calls onLeftTop().
    // A page pushed over this one gives left = true and sets _covered; popping it gives top = true
    // and emits uncovered() once. Both flags are updated before the call or signal, so a nested
    // run does not repeat it.
    const bool top = isTopmost();
    const bool left = _wasTopmost && !top;
    _wasTopmost = top;
    if (left)
        onLeftTop();
    // A page opened under another one (a sub-page opened directly) counts as covered too.
    if (!top) {
        _covered = true;
    } else if (_covered) {
        _covered = false;
        emit uncovered();
    }
}

ScreenState::~ScreenState()
{
    if (_viewModel) {
        // Disposed explicitly because viewModelShared() may have given out other owners, which
        // would keep the object alive past the reset.
        _viewModel->dispose();
        // Released after the current event (see releasedOnTheUiThread), so a view model whose own
        // signal led to this screen's removal is not deleted under its feet.
        _viewModel.reset();
    }
}

void ScreenState::setViewModelType(const QString &type)
{
    if (type == _viewModelType)
        return;
    if (_viewModel) {
        qmlWarning(this) << "viewModel is set once; ignoring viewModelType " << type;
        return;
    }
    _viewModelType = type;
    emit viewModelTypeChanged();
}

void ScreenState::setRoute(const QVariantMap &route)
{
    if (route == _route)
        return;
    _route = route;
    emit routeChanged();
    // Whether the page is on top depends on the route's key, so a new route needs this signal as
    // well as its own.
    emit topmostChanged();
}

void ScreenState::setRouteKey(int key)
{
    if (key == routeKey())
        return;
    // The router supplies the whole route for the key; setRoute() then stores it and emits the
    // signals.
    setRoute(GlobalProvider::appRouter()->routeOf(key));
}

bool ScreenState::isTopmost() const
{
    // A route without a key reads as 0, which stands for no page of the router and so never counts
    // as topmost.
    const int key = _route.value(QStringLiteral("key")).toInt();
    return key != 0 && key == GlobalProvider::appRouter()->topKey();
}

void ScreenState::componentComplete()
{
    // By now the properties declared in QML are set, so initState() can read the view model type
    // and the route.
    QQuickItem::componentComplete();
    initState();
}

void ScreenState::initState()
{
    // Process-wide, and set by each screen that completes, even one without a view model.
    Constants::COLOR_SCHEME = ColorScheme::dark();
    if (!_viewModelType.isEmpty()) {
        try {
            _viewModel = releasedOnTheUiThread(GlobalProvider::viewModelFactory()->create(_viewModelType));
        } catch (...) {
            // The screen carries on without a view model: the property stays null,
            // viewModelChanged is not emitted, and links are still listened to.
            const QString reason = errorText(std::current_exception());
            Log::e(QStringLiteral("No view model for ") + _viewModelType + QStringLiteral(": ") + reason);
            qmlWarning(this) << reason;
        }
        if (_viewModel) {
            QQmlEngine::setObjectOwnership(_viewModel.get(), QQmlEngine::CppOwnership);
            // Published before viewModelChanged, so bindings first see the state with the parent
            // record in it. The extra is read here once; a route set later does not reach the view
            // model.
            const QVariant extra = stateData();
            if (extra.isValid())
                _viewModel->publishVariant(extra);
            emit viewModelChanged();
        }
    }
    initAppLink();
}

void ScreenState::initAppLink()
{
    connect(&AppLinkSource::instance(), &AppLinkSource::linkReceived, this, [this](const QString &link) {
        // Covered pages stay connected while they live, so each of them gets the link and this
        // check leaves it to the one on top.
        if (!isTopmost())
            return;
        qDebug().noquote() << "AppLink uri2" << link;
        onAppLink(link);
    });
}

void ScreenState::onAppLink(const QString &link)
{
    emit appLink(link);
    // Text without the application's scheme is treated as a file. For a scheme link the result of
    // openLink() is ignored, so one that does not decode opens nothing.
    if (!AppLinkSource::isSchemeLink(link)) {
        if (auto router = GlobalProvider::appRouter())
            HandedOverFiles::open(*router, {link});
        return;
    }
    openLink(link);
}

bool ScreenState::openLink(const QString &link)
{
    // Two steps, the token out of the link and then the record out of the token; a failure of
    // either returns before any navigation.
    const auto code = getTokenFromLink(link);
    if (!code)
        return false;
    const auto record = getVeskLinkFromEncodedUrl(*code);
    if (!record)
        return false;
    navigateToPlayer(record->code, record->imageValue(), record->idValue(), record->videoValue());
    return true;
}

void ScreenState::navigateToPlayer(const QString &code, const QString &image, const QVariant &id, const QString &video)
{
    QString kept = video;
    QString why;
    // An empty video skips the check, so it is not logged as dropped. A refused one is cleared and
    // the player still opens with the subtitle code.
    if (!kept.isEmpty() && !DeepLink::isPlayableLinkVideo(kept, &why)) {
        Log::i(QStringLiteral("Link video dropped (%1); the player opens with the subtitle alone").arg(why));
        kept.clear();
    }
    QString keptImage = image;
    if (!keptImage.isEmpty() && !DeepLink::isImageHostPath(keptImage, &why)) {
        Log::i(QStringLiteral("Link image dropped (%1)").arg(why));
        keptImage.clear();
    }
    // A link carries no film title; the player shows none.
    QList<QPair<QString, QString>> query{{QStringLiteral("subtitleCode"), code},
                                         {QStringLiteral("videoUrl"), kept},
                                         {QStringLiteral("backgroundImage"), keptImage}};
    // Added only when the id converts to a number, whereas the other parameters are present even
    // when empty.
    if (const auto subtitleId = variant_id::toId(id))
        query.append({QStringLiteral("subtitleId"), QString::number(*subtitleId)});
    query.append({QStringLiteral("movieTitle"), QString()});
    const QString location = RouteTable::locationOf(QStringLiteral("/player"), query);
    Log::i(QStringLiteral("A link opens the player: ") + location);
    auto router = GlobalProvider::appRouter();
    // A player already on top (it may be playing) gives way to the new one.
    const auto *top = router->top();
    if (top && top->match.path == QLatin1String("/player"))
        router->replace(location);
    else
        router->push(location);
}

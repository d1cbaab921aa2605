#include "core/navigation/route_guard.h"

#include "core/authorize/permission_provider.h"
#include "core/di/service_locator.h"
#include "core/util/analytics/analytic_service.h"
#include "core/util/jwt_helper.h"
#include "core/util/log.h"

#include <QPromise>

#include <memory>

namespace {

using Verdict = std::optional<QString>;

QFuture<Verdict> answer(Verdict verdict)
{
    QPromise<Verdict> promise;
    QFuture<Verdict> future = promise.future();
    promise.start();
    promise.addResult(std::move(verdict));
    promise.finish();
    return future;
}

// Redirects to `elsewhere` unless the check answers `wanted`; a check that
// fails or is cancelled counts as false.
QFuture<Verdict> redirectUnless(QFuture<bool> check, bool wanted, const QString &elsewhere)
{
    auto promise = std::make_shared<QPromise<Verdict>>();
    QFuture<Verdict> future = promise->future();
    promise->start();
    auto settle = [promise, wanted, elsewhere](bool granted) {
        if (granted == wanted)
            promise->addResult(std::nullopt);
        else
            promise->addResult(elsewhere);
        promise->finish();
    };
    check.then([settle](QFuture<bool> done) {
             bool granted = false;
             try {
                 done.waitForFinished();
                 granted = !done.isCanceled() && done.resultCount() > 0 && done.result();
             } catch (...) {
                 Log::e(QStringLiteral("Permission check failed; counted as not allowed"));
             }
             settle(granted);
         }).onCanceled([settle] { settle(false); });
    return future;
}

QFuture<bool> safely(const std::function<QFuture<bool>(PermissionProvider &)> &ask)
{
    try {
        auto &c = ServiceLocator::instance();
        if (c.isRegistered<PermissionProvider>())
            return ask(*c.get<PermissionProvider>());
    } catch (...) {
        Log::e(QStringLiteral("No permission provider; counted as not allowed"));
    }
    return QtFuture::makeReadyFuture(false);
}

} // namespace

QFuture<std::optional<QString>> routeGuard(const RouteMatch &target)
{
    const QString destination = target.path;
    Log::i(QStringLiteral("destination : ") + destination);
    if (!destination.isEmpty()) {
        try {
            auto &c = ServiceLocator::instance();
            if (c.isRegistered<AnalyticService>())
                c.get<AnalyticService>()->performAction(ScreenViewAction(destination));
        } catch (...) {
            Log::e(QStringLiteral("Screen view not reported for ") + destination);
        }
    }
    const QString account = QStringLiteral("/account");
    const QString auth = QStringLiteral("/auth");
    if (destination == account)
        return redirectUnless(safely([](PermissionProvider &p) { return p.isAuthorized(); }), true, auth);
    if (destination == auth)
        return redirectUnless(safely([](PermissionProvider &p) { return p.isAuthorized(); }), false, account);
    if (destination == QLatin1String("/presenter"))
        return redirectUnless(
            safely([](PermissionProvider &p) { return p.guarantees(JWTHelper::kPresenterPermission); }), true, auth);
    return answer(std::nullopt);
}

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
// fails or is cancelled counts as false. A store that cannot be read is no
// answer either way: the sign-in is kept, and the navigation ends as
// `whenUnreadable` says.
QFuture<Verdict> redirectUnless(QFuture<bool> check, bool wanted, const QString &elsewhere,
                                const Verdict &whenUnreadable)
{
    auto promise = std::make_shared<QPromise<Verdict>>();
    QFuture<Verdict> future = promise->future();
    promise->start();
    auto verdict = [promise](const Verdict &v) {
        promise->addResult(v);
        promise->finish();
    };
    auto settle = [verdict, wanted, elsewhere](bool granted) {
        verdict(granted == wanted ? Verdict() : Verdict(elsewhere));
    };
    check.then([settle, verdict, whenUnreadable](QFuture<bool> done) {
             bool granted = false;
             try {
                 done.waitForFinished();
                 granted = !done.isCanceled() && done.resultCount() > 0 && done.result();
             } catch (const StoredSignInUnreadable &) {
                 Log::e(QStringLiteral("The sign-in could not be read; it is kept as it is"));
                 verdict(whenUnreadable);
                 return;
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
    // An unreadable store shows the account page, which says so, never the sign-in form in
    // place of a sign-in that may well be there; the form itself stays open to a learner
    // who asks for it (a store that never answers still lets one sign in for the run).
    if (destination == account)
        return redirectUnless(safely([](PermissionProvider &p) { return p.isAuthorized(); }), true, auth,
                              std::nullopt);
    if (destination == auth)
        return redirectUnless(safely([](PermissionProvider &p) { return p.isAuthorized(); }), false, account,
                              std::nullopt);
    if (destination == QLatin1String("/presenter"))
        return redirectUnless(
            safely([](PermissionProvider &p) { return p.guarantees(JWTHelper::kPresenterPermission); }), true, auth,
            account);
    return answer(std::nullopt);
}

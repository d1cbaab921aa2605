#include "core/navigation/route_guard.h"

#include "core/util/log.h"

#include <QPromise>

QFuture<std::optional<QString>> routeGuard(const RouteMatch &target)
{
    Log::i(QStringLiteral("destination : ") + target.path);
    QPromise<std::optional<QString>> verdict;
    verdict.start();
    verdict.addResult(std::nullopt);
    verdict.finish();
    return verdict.future();
}

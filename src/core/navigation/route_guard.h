#pragma once

#include "core/navigation/route_table.h"

#include <QFuture>
#include <optional>

// The router's redirect hook: logs the destination, reports a screen view, and
// sends the user between the account, sign-in and presenter pages by what the
// stored token carries. It never fails: the router drops a navigation whose
// guard fails, so any error of the checks counts as "not allowed", except a
// secure store that cannot be read, which keeps the sign-in.
QFuture<std::optional<QString>> routeGuard(const RouteMatch &target);

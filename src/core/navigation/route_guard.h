#pragma once

#include "core/navigation/route_table.h"

#include <QFuture>
#include <optional>

// The router's redirect hook. For now it lets every navigation through after
// logging its destination; the account and presenter checks come with the
// permission provider.
QFuture<std::optional<QString>> routeGuard(const RouteMatch &target);

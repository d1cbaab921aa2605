/*
 * Passes an action to each registered strategy that accepts its type, in list order; the strategy
 * defined here forwards it to the process-wide analytics session.
 */
#include "core/util/analytics/analytic_service.h"

#include "core/util/analytics/ambilytics_session.h"

void MyAnalyticStrategy::performAction(const BaseAnalyticAction &action)
{
    sendEvent(action.name(), action.params());
}

AnalyticService::AnalyticService(std::vector<std::shared_ptr<AnalyticStrategyBase>> strategies, DebugLog log)
    : _strategies(std::move(strategies))
    , _log(std::move(log))
{
}

void AnalyticService::performAction(const AnalyticAction &action)
{
    bool selected = false;
    for (const auto &strategy : _strategies) {
        if (!strategy->handles(action))
            continue;
        selected = true;
        strategy->perform(action);
    }
    // With an empty _log, an action nobody handles is dropped silently.
    if (!selected && _log)
        _log(QStringLiteral("no analytic strategy for ") + action.name());
}

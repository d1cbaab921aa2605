#pragma once

#include "core/util/analytics/analytic_action.h"

#include <functional>
#include <memory>
#include <vector>

// A strategy over every action of one type (or derived from it).
class AnalyticStrategyBase
{
public:
    virtual ~AnalyticStrategyBase() = default;
    virtual bool handles(const AnalyticAction &action) const = 0;
    virtual void perform(const AnalyticAction &action) = 0;
};

template<typename A>
class AnalyticStrategy : public AnalyticStrategyBase
{
public:
    virtual void performAction(const A &action) = 0;

    bool handles(const AnalyticAction &action) const final { return dynamic_cast<const A *>(&action) != nullptr; }
    void perform(const AnalyticAction &action) final { performAction(static_cast<const A &>(action)); }
};

class MyAnalyticStrategy : public AnalyticStrategy<BaseAnalyticAction>
{
public:
    void performAction(const BaseAnalyticAction &action) override;
};

// Hands an action to every strategy registered for its type; callers never wait.
class AnalyticService
{
public:
    using DebugLog = std::function<void(const QString &)>;

    explicit AnalyticService(std::vector<std::shared_ptr<AnalyticStrategyBase>> strategies, DebugLog log = {});

    void performAction(const AnalyticAction &action);

private:
    std::vector<std::shared_ptr<AnalyticStrategyBase>> _strategies;
    DebugLog _log;
};

// Registrations of the view models: every view model is a factory, so each
// screen gets a fresh one. Add yours in the container's order.
#include "core/di/configure_dependencies.h"
#include "presentation/base/home_view_model.h"

void registerPresentation(std::vector<RegistrationStep> &steps)
{
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<HomeViewModel>([](ServiceLocator &) { return std::make_shared<HomeViewModel>(HomeData{}); });
        c.registerFactory<SupportViewModel>([](ServiceLocator &) { return std::make_shared<SupportViewModel>(SupportData{}); });
        c.registerFactory<DashboardViewModel>([](ServiceLocator &) { return std::make_shared<DashboardViewModel>(DashboardData{}); });
    }));
}

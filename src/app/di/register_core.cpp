// Registrations of the application shell: build configurations, the router,
// the view-model factory. Add yours in the container's order.
#include "core/config/app_config.h"
#include "app/di/configure_dependencies.h"
#include "app/di/view_model_factory_impl.h"
#include "core/navigation/app_router.h"
#include "core/navigation/route_guard.h"
#include "core/util/analytics/analytic_service.h"
#include "core/util/app_paths.h"
#include "data/service/mock/canned_content_server.h"

void registerCore(std::vector<RegistrationStep> &steps)
{
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // One strategy for every action; its logger writes nothing.
        c.registerLazySingleton<AnalyticService>([](ServiceLocator &) {
            return std::make_shared<AnalyticService>(
                std::vector<std::shared_ptr<AnalyticStrategyBase>>{std::make_shared<MyAnalyticStrategy>()});
        });
        c.registerSingleton<AppConfig>(std::make_shared<ProdConfig>(), {QStringLiteral("prod")});
        // The canned environment serves its images and films itself, on loopback: the server
        // starts with the configuration, which names its address.
        c.registerLazySingleton<CannedContentServer>(
            [](ServiceLocator &) {
                auto server = std::make_shared<CannedContentServer>(assetPath(QStringLiteral("canned")));
                server->start();
                return server;
            },
            {QStringLiteral("test")});
        c.registerLazySingleton<AppConfig>(
            [](ServiceLocator &l) { return std::make_shared<TestConfig>(l.get<CannedContentServer>()->address()); },
            {QStringLiteral("test")});
        c.registerSingleton<AppConfig>(std::make_shared<DevConfig>(), {QStringLiteral("dev")});
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        c.registerLazySingleton<AppRouter>([](ServiceLocator &) {
            auto router = std::make_shared<AppRouter>();
            router->setRedirect(routeGuard);
            return router;
        });
    }));
}

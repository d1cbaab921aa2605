/*
 * Finds the router and the view-model factory for the screens in the service container.
 */
#include "presentation/base/global_provider.h"

#include "core/di/service_locator.h"
#include "core/di/view_model_factory.h"

#include <QQmlEngine>

GlobalProvider::GlobalProvider(QObject *parent) : QObject(parent), _router(appRouter())
{
    // The shared pointers own the router, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(_router.get(), QQmlEngine::CppOwnership);
}

std::shared_ptr<AppRouter> GlobalProvider::appRouter()
{
    auto &c = ServiceLocator::instance();
    if (c.isRegistered<AppRouter>())
        return c.get<AppRouter>();
    // Static, so repeated calls without a registered router share one stack.
    static std::shared_ptr<AppRouter> own = std::make_shared<AppRouter>();
    return own;
}

std::shared_ptr<ViewModelFactory> GlobalProvider::viewModelFactory()
{
    return ServiceLocator::instance().get<ViewModelFactory>();
}

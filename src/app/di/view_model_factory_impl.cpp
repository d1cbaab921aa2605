/*
 * Makes a view model from its class name through the container, and throws if the object is not a
 * ViewModelBase.
 */
#include "app/di/view_model_factory_impl.h"

#include "core/di/service_locator.h"
#include "presentation/base/view_model.h"

std::shared_ptr<ViewModelBase> ViewModelFactoryImpl::create(const QString &typeName)
{
    auto object = _container.createByClassName(typeName);
    auto viewModel = std::dynamic_pointer_cast<ViewModelBase>(object);
    // An empty pointer from the container ends here too.
    if (!viewModel)
        throw ServiceLocatorError(typeName.toStdString() + " is not a view model");
    return viewModel;
}

/*
 * Lets code that knows just the ViewModelFactory interface create view models out of a
 * ServiceLocator.
 */
#pragma once

#include "core/di/view_model_factory.h"

class ServiceLocator;

class ViewModelFactoryImpl : public ViewModelFactory
{
public:
    explicit ViewModelFactoryImpl(ServiceLocator &container) : _container(container) {}
    std::shared_ptr<ViewModelBase> create(const QString &typeName) override;

private:
    /* Not owned; the container must outlive this factory. */
    ServiceLocator &_container;
};

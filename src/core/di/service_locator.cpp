/*
 * Keeps the registrations and turns lookups into objects. _put() makes or overwrites the entry of
 * a type and name, the registration templates fill in its builder or instance, and _resolve()
 * serves it by kind. Builders receive the container itself, so one lookup can nest others.
 */
#include "core/di/service_locator.h"

ServiceLocator &ServiceLocator::instance()
{
    static ServiceLocator container;
    return container;
}

QFuture<void> ServiceLocator::_ready()
{
    // Gives an already finished future, so a registration skipped for its environment can be
    // awaited like a real one.
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

ServiceLocator::Entry &ServiceLocator::_put(const Key &k, Kind kind)
{
    // A later registration of the same type and name replaces the earlier one,
    // as the environment variants of one type are registered side by side.
    Entry &e = _entries[k];
    // Clears the builder, instance and building flag of a replaced registration, so a singleton
    // built earlier is not served again.
    e = Entry{};
    e.kind = kind;
    return e;
}

std::shared_ptr<void> ServiceLocator::_resolve(const Key &k, const char *typeName)
{
    auto it = _entries.find(k);
    if (it == _entries.end()) {
        throw ServiceLocatorError(std::string("No registration for ") + typeName
                                  + (k.second.isEmpty() ? std::string() : " named " + k.second.toStdString())
                                  + " in the environment " + _environment.toStdString());
    }
    Entry &e = it->second;
    switch (e.kind) {
    case Kind::Factory:
        return e.build(*this);
    case Kind::Singleton:
        return e.instance;
    case Kind::AsyncSingleton:
        if (!e.instance)
            throw ServiceLocatorError(std::string("Asynchronous singleton not ready: ") + typeName);
        return e.instance;
    case Kind::LazySingleton:
        if (!e.instance) {
            if (e.building)
                throw ServiceLocatorError(std::string("Cyclic dependency while building ") + typeName);
            // If A's builder gets B and B's gets A, the second lookup of A finds this flag set and
            // throws instead of recursing without end.
            e.building = true;
            try {
                auto object = e.build(*this);
                // The builder may have registered more entries; look the entry up again.
                auto again = _entries.find(k);
                if (again != _entries.end()) {
                    again->second.building = false;
                    again->second.instance = object;
                }
                return object;
            } catch (...) {
                // Clearing the flag lets a later lookup try again; left set, it would be reported
                // as a cycle.
                auto again = _entries.find(k);
                if (again != _entries.end())
                    again->second.building = false;
                throw;
            }
        }
        return e.instance;
    }
    return {};
}

std::shared_ptr<QObject> ServiceLocator::createByClassName(const QString &className)
{
    auto it = _qobjectFactories.find(className);
    if (it == _qobjectFactories.end())
        throw ServiceLocatorError("No factory for " + className.toStdString() + " in the environment "
                                  + _environment.toStdString());
    // Runs a copy, so a builder that changes the factory table does not destroy the function being
    // executed.
    auto build = it.value();
    return build(*this);
}

void ServiceLocator::reset()
{
    _entries.clear();
    _qobjectFactories.clear();
}

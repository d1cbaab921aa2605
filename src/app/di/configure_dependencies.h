#pragma once

#include "core/di/service_locator.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class RegisterModule;

// One registration step: synchronous registrations return a finished future,
// pre-resolved asynchronous singletons the future of their builder, which is
// awaited before the next step runs.
using RegistrationStep = std::function<QFuture<void>(ServiceLocator &, RegisterModule &)>;

// The per-layer registration lists, in the order they run. Each layer adds its
// registrations to its own file (register_core.cpp, register_data.cpp,
// register_presentation.cpp), in the container's order.
void registerCore(std::vector<RegistrationStep> &steps);
void registerData(std::vector<RegistrationStep> &steps);
void registerPresentation(std::vector<RegistrationStep> &steps);

// Fills the container for the environment ("prod", "dev" or "test"). The
// future finishes after the last asynchronous singleton, or fails with the
// first error.
QFuture<void> configureDependencies(const QString &env = QStringLiteral("prod"),
                                    ServiceLocator &container = ServiceLocator::instance());

// A step that only registers.
inline RegistrationStep syncStep(std::function<void(ServiceLocator &, RegisterModule &)> body)
{
    return [body = std::move(body)](ServiceLocator &c, RegisterModule &m) {
        body(c, m);
        QPromise<void> done;
        done.start();
        done.finish();
        return done.future();
    };
}

/*
 * Runs the registration steps of all layers one after another and reports the outcome through one
 * future. The environment is set before the first step, since registrations are filtered by it.
 * Finished steps are followed within a loop; a pending one suspends the loop, which its
 * continuation resumes. The first error ends the sequence and leaves the later steps unrun.
 */
#include "app/di/configure_dependencies.h"

#include "app/di/register_module.h"

#include <QCoreApplication>
#include <QPromise>

namespace {

// Shared by the pending continuations, which keep the steps and the module alive until the
// sequence ends. The container is not owned and must outlive it.
struct Run
{
    std::vector<RegistrationStep> steps;
    RegisterModule module;
    ServiceLocator *container = nullptr;
    std::shared_ptr<QPromise<void>> done;
    size_t next = 0;
};

void runFrom(std::shared_ptr<Run> run)
{
    while (run->next < run->steps.size()) {
        QFuture<void> step;
        try {
            step = run->steps[run->next++](*run->container, run->module);
        } catch (...) {
            run->done->setException(std::current_exception());
            run->done->finish();
            return;
        }
        if (!step.isFinished()) {
            // Awaited before the next registration.
            QObject *context = QCoreApplication::instance();
            // Taking the future rather than its value lets the continuation run after a failure
            // too.
            step.then(context, [run](QFuture<void> finished) {
                try {
                    finished.waitForFinished(); // rethrows the step's error
                } catch (...) {
                    run->done->setException(std::current_exception());
                    run->done->finish();
                    return;
                }
                runFrom(run);
            });
            return;
        }
        try {
            step.waitForFinished(); // rethrows the step's error
        } catch (...) {
            run->done->setException(std::current_exception());
            run->done->finish();
            return;
        }
    }
    run->done->finish();
}

} // namespace

QFuture<void> configureDependencies(const QString &env, ServiceLocator &container)
{
    auto run = std::make_shared<Run>();
    run->container = &container;
    run->done = std::make_shared<QPromise<void>>();
    run->done->start();
    container.setEnvironment(env);
    registerCore(run->steps);
    registerData(run->steps);
    registerPresentation(run->steps);
    QFuture<void> result = run->done->future();
    runFrom(run);
    return result;
}

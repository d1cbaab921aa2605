#pragma once

#include "core/navigation/app_router.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ViewModelFactory;

// Hands the container's view-model factory and the router to every screen
// (QML: GlobalProvider.router.push("/leitner")).
class GlobalProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
public:
    explicit GlobalProvider(QObject *parent = nullptr);

    AppRouter *router() const { return _router.get(); }

    // From the container; a private router when the container has none (QML
    // component tests that build no container).
    static std::shared_ptr<AppRouter> appRouter();
    static std::shared_ptr<ViewModelFactory> viewModelFactory();

private:
    std::shared_ptr<AppRouter> _router;
};

// Lets QML know the router's type for typed property access.
struct AppRouterForeign
{
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_UNCREATABLE("The router comes from GlobalProvider")
};

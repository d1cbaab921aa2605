// View models that the container makes as factories: each widget that asks for
// one gets a fresh one.
#include "app/di/configure_dependencies.h"
#include "app/di/register_module.h"
#include "app/di/view_model_factory_impl.h"
#include "core/config/app_config.h"
#include "core/di/service_locator.h"
#include "presentation/base/screen_state.h"
#include "presentation/widget/dictionary/translatable_view_model.h"
#include "presentation/widget/dictionary/tts_text_view_model.h"
#include "support/future_wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

// Fills the global container with the presentation layer's registrations, then asks for the same
// two view model types in two ways. First it goes through the factory by type name, where two
// requests must give two objects. Then it builds a small QML view, whose two text widgets must
// each hold their own view model. The registrations have to be in place before either part, and
// the view is destroyed before the container is emptied.
TEST(ViewModelRegistrations, speakableTextsAndTranslatableViewsComeFromTheContainer)
{
    auto &c = ServiceLocator::instance();
    // The container is shared by the whole process, so entries left by an earlier case are dropped
    // first.
    c.reset();
    c.setEnvironment(QStringLiteral("test"));
    c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
    c.registerSingleton<AppConfig>(std::make_shared<TestConfig>());
    std::vector<RegistrationStep> steps;
    registerPresentation(steps);
    RegisterModule module;
    // Each step is waited for before the next starts, so registrations finish in list order.
    for (const auto &step : steps)
        ASSERT_TRUE(waitFor(step(c, module)));

    for (const char *type : {"TtsTextViewModel", "TranslatableViewModel"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(c.hasFactoryFor(QString::fromLatin1(type)));
        auto factory = c.get<ViewModelFactory>();
        auto first = factory->create(QString::fromLatin1(type));
        auto second = factory->create(QString::fromLatin1(type));
        ASSERT_TRUE(first && second);
        // Both objects are still held here, so a reused address cannot pass for a second instance
        // or hide one.
        EXPECT_NE(first, second) << "a factory, not a singleton";
    }
    auto translatable = std::dynamic_pointer_cast<TranslatableViewModel>(
        c.get<ViewModelFactory>()->create(QStringLiteral("TranslatableViewModel")));
    // The cast gives null for any other class, so this also checks the type behind the name.
    ASSERT_TRUE(translatable);
    EXPECT_FALSE(translatable->value().isLoading);
    EXPECT_FALSE(translatable->value().isEmpty);

    // Two speakable texts in a view: each has a view model of its own.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Vesk
Column {
    TtsTextWidget { objectName: "one"; width: 200; text: "Run!" }
    TtsTextWidget { objectName: "two"; width: 200; text: "He runs." }
}
)", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *one = root->findChild<ScreenState *>(QStringLiteral("one"));
    auto *two = root->findChild<ScreenState *>(QStringLiteral("two"));
    ASSERT_TRUE(one && two);
    // A null view model fails this cast too, so the comparison below is between two real objects.
    EXPECT_TRUE(qobject_cast<TtsTextViewModel *>(one->viewModel()));
    EXPECT_TRUE(qobject_cast<TtsTextViewModel *>(two->viewModel()));
    EXPECT_NE(one->viewModel(), two->viewModel());
    root.reset();
    c.reset();
}

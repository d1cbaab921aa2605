/*
 * Checks which object ServiceLocator gives for a type, by environment, lifetime, name or class
 * name, and which requests it refuses. Each test builds its own locator, so registrations never
 * carry over between tests. The last two tests cover singletons whose builder returns a future:
 * the future from the registration tells when the object can be requested, and it also carries the
 * builder's failure.
 */
#include "core/di/service_locator.h"
#include "core/util/error_text.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QTimer>

namespace {
struct Config
{
    virtual ~Config() = default;
    virtual QString name() const = 0;
};
struct Prod : Config { QString name() const override { return QStringLiteral("prod"); } };
struct TestCfg : Config { QString name() const override { return QStringLiteral("test"); } };

struct Counter
{
    // Shared by the whole program, so a test that reads it has to reset it first.
    static inline int built = 0;
    Counter() { ++built; }
};

struct Client
{
    QString baseUrl;
};

// Q_OBJECT in a .cpp file needs the .moc include at the end of the file; without it the class's
// meta-object code is not built.
class SomeViewModel : public QObject
{
    Q_OBJECT
};
} // namespace

TEST(ServiceLocator, EnvironmentFilterKeepsOnlyItsVariant)
{
    for (const QString env : {QStringLiteral("prod"), QStringLiteral("test"), QStringLiteral("dev")}) {
        ServiceLocator c;
        c.setEnvironment(env);
        // Both variants are registered under the same type, and the environment decides which one
        // stays. It must therefore be set before registering: "dev" matches only the first list
        // and gives Prod.
        c.registerSingleton<Config>(std::make_shared<Prod>(), {QStringLiteral("prod"), QStringLiteral("dev")});
        c.registerSingleton<Config>(std::make_shared<TestCfg>(), {QStringLiteral("test")});
        EXPECT_EQ(c.get<Config>()->name(), env == QLatin1String("test") ? QStringLiteral("test") : QStringLiteral("prod"))
            << env.toStdString();
    }
}

TEST(ServiceLocator, KindsGiveNewOrSameObjects)
{
    ServiceLocator c;
    Counter::built = 0;
    c.registerLazySingleton<Counter>([](ServiceLocator &) { return std::make_shared<Counter>(); });
    EXPECT_EQ(Counter::built, 0) << "a lazy singleton is built on its first request";
    auto a = c.get<Counter>();
    auto b = c.get<Counter>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(Counter::built, 1);

    c.registerFactory<SomeViewModel>([](ServiceLocator &) { return std::make_shared<SomeViewModel>(); });
    auto v1 = c.get<SomeViewModel>();
    auto v2 = c.get<SomeViewModel>();
    EXPECT_NE(v1, v2) << "a factory builds on every request";
    // Creation by class name goes through the same factory, so it gives a third object, different
    // from v1.
    auto byName = c.createByClassName(QStringLiteral("SomeViewModel"));
    EXPECT_NE(byName, nullptr);
    EXPECT_NE(byName, std::static_pointer_cast<QObject>(v1));
}

TEST(ServiceLocator, NamedInstancesAreSeparate)
{
    ServiceLocator c;
    c.registerLazySingleton<Client>([](ServiceLocator &) { return std::make_shared<Client>(Client{QStringLiteral("main")}); });
    c.registerLazySingleton<Client>([](ServiceLocator &) { return std::make_shared<Client>(Client{QStringLiteral("auth")}); },
                                    {}, QStringLiteral("authDio"));
    EXPECT_EQ(c.get<Client>()->baseUrl, QStringLiteral("main"));
    EXPECT_EQ(c.get<Client>(QStringLiteral("authDio"))->baseUrl, QStringLiteral("auth"));
    // An unknown name is an error; it does not fall back to the unnamed client.
    EXPECT_THROW(c.get<Client>(QStringLiteral("makhzanDio")), ServiceLocatorError);
}

TEST(ServiceLocator, MissingRegistrationAndCyclesAreErrors)
{
    ServiceLocator c;
    c.setEnvironment(QStringLiteral("prod"));
    // Filtered out under "prod", so the request below finds nothing, and the error has to name the
    // environment.
    c.registerSingleton<Config>(std::make_shared<TestCfg>(), {QStringLiteral("test")});
    try {
        c.get<Config>();
        FAIL() << "no registration for prod";
    } catch (const ServiceLocatorError &e) {
        EXPECT_NE(std::string(e.what()).find("prod"), std::string::npos);
    }
    c.registerLazySingleton<Counter>([](ServiceLocator &l) {
        // The builder asks for the very type it is building. The locator must notice this and
        // throw, or the calls would recurse until the stack runs out.
        l.get<Counter>();
        return std::make_shared<Counter>();
    });
    EXPECT_THROW(c.get<Counter>(), ServiceLocatorError);
    EXPECT_THROW(c.createByClassName(QStringLiteral("Nothing")), ServiceLocatorError);
}

TEST(ServiceLocator, AsyncSingletonIsServedOnceFinished)
{
    ServiceLocator c;
    auto promise = std::make_shared<QPromise<std::shared_ptr<Client>>>();
    QFuture<void> ready = c.registerSingletonAsync<Client>([promise](ServiceLocator &) {
        promise->start();
        return promise->future();
    });
    // The promise has no result yet, and the timer that adds one is not even set.
    EXPECT_THROW(c.get<Client>(), ServiceLocatorError) << "not served before its builder finished";
    QTimer::singleShot(10, [promise] {
        promise->addResult(std::make_shared<Client>(Client{QStringLiteral("box")}));
        promise->finish();
    });
    ASSERT_TRUE(waitFor(ready));
    EXPECT_EQ(c.get<Client>()->baseUrl, QStringLiteral("box"));
}

TEST(ServiceLocator, AsyncSingletonFailureReachesTheAwaiter)
{
    ServiceLocator c;
    QFuture<void> ready = c.registerSingletonAsync<Client>([](ServiceLocator &) {
        QPromise<std::shared_ptr<Client>> p;
        p.start();
        // The future is already finished with its error when the builder returns it, so the
        // failure must reach ready without any later signal.
        p.setException(std::make_exception_ptr(std::runtime_error("box store cannot be opened")));
        p.finish();
        return p.future();
    });
    ASSERT_TRUE(waitFor(ready));
    QString error;
    try {
        // Rethrows the builder's exception; waitFor above only shows that the future ended.
        ready.waitForFinished();
    } catch (...) {
        error = errorText(std::current_exception());
    }
    EXPECT_EQ(error, QStringLiteral("box store cannot be opened"));
}

#include "service_locator_test.moc"

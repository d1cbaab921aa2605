#pragma once

// The process-wide container. Objects are keyed by type and an optional
// instance name; each registration is one of four kinds (factory, lazy
// singleton, singleton, pre-resolved asynchronous singleton) and may be limited
// to a set of environments ("prod", "dev", "test").
//
//   auto &c = ServiceLocator::instance();
//   c.registerLazySingleton<CinemaRepository>([](ServiceLocator &l) {
//       return std::make_shared<CinemaRepositoryImpl>(l.get<CinemaRemoteDataSource>());
//   });
//   auto repo = c.get<CinemaRepository>();
//
// Registrations are written in the per-layer files src/app/di/register_*.cpp.

#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

class ServiceLocatorError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Environments a registration counts in; empty means every environment.
using Envs = QStringList;

class ServiceLocator
{
public:
    enum class Kind { Factory, LazySingleton, Singleton, AsyncSingleton };

    template <class T>
    using Builder = std::function<std::shared_ptr<T>(ServiceLocator &)>;
    template <class T>
    using AsyncBuilder = std::function<QFuture<std::shared_ptr<T>>(ServiceLocator &)>;

    // The container the application uses.
    static ServiceLocator &instance();

    ServiceLocator() = default;
    ServiceLocator(const ServiceLocator &) = delete;
    ServiceLocator &operator=(const ServiceLocator &) = delete;

    // The environment the container is being filled for; registrations whose
    // set does not name it are ignored.
    void setEnvironment(const QString &env) { _environment = env; }
    QString environment() const { return _environment; }
    bool counts(const Envs &envs) const { return envs.isEmpty() || envs.contains(_environment); }

    template <class T>
    void registerFactory(Builder<T> builder, const Envs &envs = {}, const QString &name = {})
    {
        if (!counts(envs))
            return;
        Entry &e = _put(key<T>(name), Kind::Factory);
        e.build = [builder](ServiceLocator &l) { return std::static_pointer_cast<void>(builder(l)); };
        if constexpr (std::is_base_of_v<QObject, T>)
            _qobjectFactories[QString::fromLatin1(T::staticMetaObject.className())] =
                [builder](ServiceLocator &l) { return std::static_pointer_cast<QObject>(builder(l)); };
    }

    template <class T>
    void registerLazySingleton(Builder<T> builder, const Envs &envs = {}, const QString &name = {})
    {
        if (!counts(envs))
            return;
        Entry &e = _put(key<T>(name), Kind::LazySingleton);
        e.build = [builder](ServiceLocator &l) { return std::static_pointer_cast<void>(builder(l)); };
    }

    template <class T>
    void registerSingleton(std::shared_ptr<T> object, const Envs &envs = {}, const QString &name = {})
    {
        if (!counts(envs))
            return;
        Entry &e = _put(key<T>(name), Kind::Singleton);
        e.instance = std::static_pointer_cast<void>(std::move(object));
    }

    // Runs the builder at once; the object is served once its future finishes.
    // The returned future finishes with it (failing when the builder fails), so
    // the registration routine can await it before the next registration.
    template <class T>
    QFuture<void> registerSingletonAsync(AsyncBuilder<T> builder, const Envs &envs = {}, const QString &name = {})
    {
        if (!counts(envs))
            return _ready();
        const Key k = key<T>(name);
        _put(k, Kind::AsyncSingleton);
        QFuture<std::shared_ptr<T>> pending = builder(*this);
        auto store = [this, k](std::shared_ptr<T> object) {
            auto it = _entries.find(k);
            if (it != _entries.end())
                it->second.instance = std::static_pointer_cast<void>(std::move(object));
        };
        // The entry is filled on the UI thread, whatever thread finished the builder.
        if (QCoreApplication *app = QCoreApplication::instance())
            return pending.then(app, store);
        return pending.then(store);
    }

    template <class T>
    bool isRegistered(const QString &name = {}) const
    {
        return _entries.count(key<T>(name)) > 0;
    }

    // The object for T (and name); throws ServiceLocatorError when there is no
    // registration, or when an asynchronous singleton is not finished yet.
    template <class T>
    std::shared_ptr<T> get(const QString &name = {})
    {
        return std::static_pointer_cast<T>(_resolve(key<T>(name), typeid(T).name()));
    }

    // A new object of a factory registered for a QObject type, by class name
    // (the view-model factory creates screens' view models by name).
    std::shared_ptr<QObject> createByClassName(const QString &className);
    bool hasFactoryFor(const QString &className) const { return _qobjectFactories.contains(className); }

    // Drops every registration (tests build a fresh container per case).
    void reset();

private:
    using Key = std::pair<std::type_index, QString>;
    struct Entry
    {
        Kind kind = Kind::Factory;
        std::function<std::shared_ptr<void>(ServiceLocator &)> build;
        std::shared_ptr<void> instance;
        bool building = false;
    };

    template <class T>
    static Key key(const QString &name)
    {
        return {std::type_index(typeid(T)), name};
    }
    static QFuture<void> _ready();

    Entry &_put(const Key &k, Kind kind);
    std::shared_ptr<void> _resolve(const Key &k, const char *typeName);

    QString _environment = QStringLiteral("prod");
    std::map<Key, Entry> _entries;
    QHash<QString, std::function<std::shared_ptr<QObject>(ServiceLocator &)>> _qobjectFactories;
};

// Shorthand for the application's container.
inline ServiceLocator &locator() { return ServiceLocator::instance(); }

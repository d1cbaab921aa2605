#include "data/shared_preference/secure_storage_helper.h"

#include "core/util/error_text.h"
#include "core/util/log.h"

#include <QPromise>

namespace {
template <class T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> p;
    p.start();
    p.addResult(std::move(value));
    p.finish();
    return p.future();
}
} // namespace

SecureStorageHelper::SecureStorageHelper(std::shared_ptr<SecureCredentialStore> store, QObject *parent)
    : QObject(parent), _store(std::move(store))
{
}

void SecureStorageHelper::_fallBack(const QString &reason)
{
    if (_told) {
        Log::d(QStringLiteral("Secure store still unreachable"));
        return;
    }
    _told = true;
    Log::e(QStringLiteral("Secure store unreachable; values that could not be written are kept in memory: ") + reason);
    emit storeUnavailable(reason);
}

QFuture<std::optional<QString>> SecureStorageHelper::read(const QString &key)
{
    if (auto it = _cache.constFind(key); it != _cache.constEnd())
        return readyFuture(it.value());
    const quint64 generation = _generation.value(key);
    return _store->read(key)
        .then(this, [this, key, generation](const std::optional<QString> &value) {
            // A write made while the read was in flight is newer than what was read.
            if (_generation.value(key) != generation)
                return _cache.value(key);
            _cache.insert(key, value);
            return value;
        })
        .onFailed(this, [this, key, generation](const std::exception &e) -> std::optional<QString> {
            // A write made while the read was in flight answers for the store.
            if (_generation.value(key) != generation)
                return _cache.value(key);
            // An unreadable store is no absent value: the caller hears the
            // error, nothing is cached, and the next read asks the store again.
            _fallBack(QString::fromUtf8(e.what()));
            throw SecureStoreUnavailable(e.what());
        });
}

QFuture<void> SecureStorageHelper::_save(const QString &key)
{
    const std::optional<QString> value = _cache.value(key);
    const quint64 generation = _generation.value(key);
    QFuture<void> job = value ? _store->write(key, *value) : _store->remove(key);
    return job
        .then(this, [this, key, generation] {
            if (_generation.value(key) == generation)
                _unsaved.remove(key);
        })
        .onFailed(this, [this, key](const std::exception &e) {
            _unsaved.insert(key);
            _fallBack(QString::fromUtf8(e.what()));
        });
}

QFuture<void> SecureStorageHelper::write(const QString &key, const std::optional<QString> &value)
{
    _cache.insert(key, value);
    _generation[key] += 1;
    // Values an earlier failure left in memory go with this write.
    const QSet<QString> retry = _unsaved;
    for (const QString &other : retry)
        if (other != key)
            _save(other);
    return _save(key);
}

QFuture<void> SecureStorageHelper::clearAuthToken()
{
    return write(kJwt, std::nullopt).then(this, [this] { return write(kRefreshToken, std::nullopt); }).unwrap();
}

#include "data/shared_preference/secure_storage_helper.h"

#include "core/util/error_text.h"
#include "core/util/log.h"
#include "data/service/http/future_support.h"

#include <QPromise>
#include <QTimer>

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

SecureStorageHelper::SecureStorageHelper(std::shared_ptr<SecureCredentialStore> store, QObject *parent,
                                         std::chrono::milliseconds answerBound)
    : QObject(parent), _store(std::move(store)), _answerBound(answerBound)
{
}

template <class T, class F>
QFuture<T> SecureStorageHelper::_bounded(F ask)
{
    // A store that took the request and never answers would hold its callers for good: after
    // the bound it counts as unreachable for the run, and what it answers later is dropped.
    if (_silent)
        return vesk_future::failedWith<T>(SecureStoreUnavailable("The secure store did not answer"));
    const QFuture<T> asked = vesk_future::guarded<T>(ask);
    auto promise = vesk_future::startedPromise<T>();
    QFuture<T> bounded = promise->future();
    auto settled = std::make_shared<bool>(false);
    vesk_future::whenDone(asked, this, [promise, settled](QFuture<T> done) {
        if (*settled)
            return;
        *settled = true;
        vesk_future::settle(promise, [&] { return vesk_future::takeResult(done); });
    });
    QTimer::singleShot(_answerBound, this, [this, promise, settled] {
        if (*settled)
            return;
        *settled = true;
        _silent = true;
        promise->setException(std::make_exception_ptr(
            SecureStoreUnavailable("The secure store did not answer within "
                                   + std::to_string(_answerBound.count()) + " ms")));
        promise->finish();
    });
    return bounded;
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
    using Value = std::optional<QString>;
    return vesk_future::thenOrElse<Value>(
        _bounded<Value>([&] { return _store->read(key); }), this,
        [this, key, generation](const Value &value) {
            // A write made while the read was in flight is newer than what was read.
            if (_generation.value(key) != generation)
                return _cache.value(key);
            _cache.insert(key, value);
            return value;
        },
        [this, key, generation](const std::exception_ptr &error) -> Value {
            // A write made while the read was in flight answers for the store.
            if (_generation.value(key) != generation)
                return _cache.value(key);
            // An unreadable store is no absent value: the caller hears the
            // error, nothing is cached, and the next read asks the store again.
            const QString reason = errorText(error);
            _fallBack(reason);
            throw SecureStoreUnavailable(reason.toStdString());
        });
}

QFuture<void> SecureStorageHelper::_save(const QString &key)
{
    const std::optional<QString> value = _cache.value(key);
    const quint64 generation = _generation.value(key);
    return vesk_future::thenOrElse<void>(
        _bounded<void>([&] { return value ? _store->write(key, *value) : _store->remove(key); }), this,
        [this, key, generation] {
            if (_generation.value(key) == generation)
                _unsaved.remove(key);
        },
        [this, key](const std::exception_ptr &error) {
            _unsaved.insert(key);
            _fallBack(errorText(error));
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

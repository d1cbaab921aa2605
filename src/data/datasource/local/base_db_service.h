#pragma once

#include "store/kesto.h"

#include <QFuture>
#include <QList>

#include <memory>
#include <optional>
#include <utility>

// The generic table over one open box: what the repositories need of a box.
template<class K, class V>
class BaseDbService
{
public:
    using Handle = typename Box<V>::Handle;

    virtual ~BaseDbService() = default;

    // All values in key order, as a new list.
    virtual QList<Handle> getAll() const = 0;
    // The value under the key, or an empty handle.
    virtual Handle get(const K &key) const = 0;
    // Adds under the box's next automatic key; completes when written.
    virtual QFuture<void> insertAsync(const V &value) = 0;
    // Without a key: like insertAsync; otherwise puts the value under the key.
    virtual QFuture<void> insertOrUpdateAsync(const std::optional<K> &key, const V &value) = 0;
    // All pairs in one write (values by handle, so a large import is not copied again).
    virtual QFuture<void> insertOrUpdateListAsync(const QList<std::pair<K, Handle>> &values) = 0;
    virtual QFuture<void> removeAsync(const K &key) = 0;
    // The number of stored values.
    virtual qsizetype length() const { return getAll().size(); }
};

template<class K, class V, class Interface = BaseDbService<K, V>>
class BaseDbServiceImpl : public Interface
{
public:
    using Handle = typename Box<V>::Handle;

    explicit BaseDbServiceImpl(std::shared_ptr<Box<V>> box) : _box(std::move(box)) {}

    QList<Handle> getAll() const override { return openedBox()->values(); }
    Handle get(const K &key) const override { return openedBox()->get(KestoKey(key)); }

    QFuture<void> insertAsync(const V &value) override
    {
        return openedBox()->add(std::make_shared<V>(value)).then(QtFuture::Launch::Sync, [](qint64) {});
    }

    QFuture<void> insertOrUpdateAsync(const std::optional<K> &key, const V &value) override
    {
        if (!key)
            return insertAsync(value);
        return openedBox()->put(KestoKey(*key), std::make_shared<V>(value));
    }

    QFuture<void> insertOrUpdateListAsync(const QList<std::pair<K, Handle>> &values) override
    {
        QList<std::pair<KestoKey, Handle>> entries;
        entries.reserve(values.size());
        for (const auto &[key, value] : values)
            entries.append({KestoKey(key), value});
        return openedBox()->putAll(entries);
    }

    QFuture<void> removeAsync(const K &key) override { return openedBox()->deleteKey(KestoKey(key)); }
    qsizetype length() const override { return openedBox()->length(); }

    // The table's box; raises an error while a table made over a box still being opened waits for it.
    virtual std::shared_ptr<Box<V>> openedBox() const
    {
        if (!_box)
            throw KestoError(QStringLiteral("The box of this table is not open."));
        return _box;
    }

protected:
    // For a table whose box is handed over once it is open (openedBox is then the table's own).
    BaseDbServiceImpl() = default;

    std::shared_ptr<Box<V>> _box;
};

#pragma once

#include "store/box/box_base_impl.h"

#include <optional>

// How a box of E hands its values out: objects by shared pointer (so a stored record keeps its
// identity and its binding), built-in kinds as optional values, KestoValue as itself.
template <class E>
struct KestoBoxTraits
{
    using Handle = std::shared_ptr<E>;
    static constexpr bool isObject = true;
    static KestoValue toValue(const Handle &h) { return KestoValue::fromObject(h); }
    static Handle fromValue(const KestoValue &v) { return v.template toObject<E>(); }
};

template <>
struct KestoBoxTraits<KestoValue>
{
    using Handle = KestoValue;
    static constexpr bool isObject = false;
    static KestoValue toValue(const Handle &h) { return h; }
    static Handle fromValue(const KestoValue &v) { return v; }
};

#define KESTO_BUILTIN_TRAITS(E, GETTER)                                                                    \
    template <>                                                                                            \
    struct KestoBoxTraits<E>                                                                               \
    {                                                                                                      \
        using Handle = std::optional<E>;                                                                   \
        static constexpr bool isObject = false;                                                            \
        static KestoValue toValue(const Handle &h) { return h ? KestoValue(*h) : KestoValue(); }           \
        static Handle fromValue(const KestoValue &v)                                                       \
        {                                                                                                  \
            if (v.isNull())                                                                                \
                return std::nullopt;                                                                       \
            return static_cast<E>(v.GETTER());                                                             \
        }                                                                                                  \
    };
KESTO_BUILTIN_TRAITS(qint64, toInt)
KESTO_BUILTIN_TRAITS(int, toInt)
KESTO_BUILTIN_TRAITS(double, toDouble)
KESTO_BUILTIN_TRAITS(bool, toBool)
KESTO_BUILTIN_TRAITS(QString, toString)
KESTO_BUILTIN_TRAITS(QByteArray, toBytes)
KESTO_BUILTIN_TRAITS(QList<qint64>, toIntList)
KESTO_BUILTIN_TRAITS(QList<double>, toDoubleList)
KESTO_BUILTIN_TRAITS(QList<bool>, toBoolList)
KESTO_BUILTIN_TRAITS(QStringList, toStringList)
KESTO_BUILTIN_TRAITS(KestoValueList, toList)
KESTO_BUILTIN_TRAITS(KestoMap, toMap)
KESTO_BUILTIN_TRAITS(QDateTime, toDateTime)
KESTO_BUILTIN_TRAITS(KestoBigInt, toBigInt)
#undef KESTO_BUILTIN_TRAITS

// An open box of one value type E, keyed by integers (0..4294967295) or texts (up to 255 UTF-8
// bytes). Obtain it with Kesto.openBox<E>(name).
template <class E>
class Box : public BoxBaseImpl
{
public:
    using Traits = KestoBoxTraits<E>;
    using Handle = typename Traits::Handle;

    using BoxBaseImpl::BoxBaseImpl;

    // The value under the key, or an empty handle when the key is absent.
    Handle get(const KestoKey &key) const
    {
        return withValue(key, [](const KestoValue &v) { return Traits::fromValue(v); });
    }
    Handle get(const KestoKey &key, const Handle &defaultValue) const
    {
        return withValue(key, [&](const KestoValue &v) { return v.isNull() ? defaultValue : Traits::fromValue(v); });
    }
    // All values in key order.
    QList<Handle> values() const
    {
        QList<Handle> out;
        const QList<KestoValue> all = valueList();
        out.reserve(all.size());
        for (const auto &v : all)
            out.append(Traits::fromValue(v));
        return out;
    }

    QFuture<void> put(const KestoKey &key, const Handle &value) { return putValue(key, Traits::toValue(value)); }
    template <class U = E>
        requires(KestoBoxTraits<U>::isObject)
    QFuture<void> put(const KestoKey &key, const E &value)
    {
        return putValue(key, KestoValue::fromObject(std::make_shared<E>(value)));
    }
    // All entries as one batch, in the list's order.
    QFuture<void> putAll(const QList<std::pair<KestoKey, Handle>> &entries)
    {
        std::vector<FramePtr> frames;
        frames.reserve(static_cast<size_t>(entries.size()));
        for (const auto &e : entries)
            frames.push_back(std::make_shared<Frame>(e.first, Traits::toValue(e.second)));
        return putFrames(std::move(frames));
    }
    // Stores under the next auto-increment key; the future carries that key.
    QFuture<qint64> add(const Handle &value) { return addValue(Traits::toValue(value)); }
};

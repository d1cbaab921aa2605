#pragma once

#include "store/kesto_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>

class KestoObject;
class KestoListImpl;
class KestoValue;

QString kestoTypeName(const std::type_info &type);
QString kestoTypeName(const std::type_index &type);

// A box key: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes. Out-of-range keys can
// be built (so the error surfaces where it is used) but `validate` refuses them.
class KestoKey
{
public:
    KestoKey() = default;
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    KestoKey(T value) : _type(Type::Int), _int(static_cast<qint64>(value))
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8) {
            if (value > static_cast<T>(std::numeric_limits<qint64>::max()))
                _int = -1; // never valid
        }
    }
    KestoKey(const QString &text) : _type(Type::Text), _text(text) {}
    KestoKey(const char *text) : _type(Type::Text), _text(QString::fromUtf8(text)) {}

    bool isNull() const { return _type == Type::Null; }
    bool isInt() const { return _type == Type::Int; }
    bool isText() const { return _type == Type::Text; }
    qint64 toInt() const { return _int; }
    const QString &toText() const { return _text; }

    // Throws KestoError when the key does not fit the key encoding.
    void validate() const;
    // Integer keys run from 0 to 0xFFFFFFFF.
    static constexpr bool fitsIntKey(qint64 value) { return value >= 0 && value <= 0xFFFFFFFFll; }
    QString toString() const;

    // Integers before texts; integers by value, texts by UTF-16 code units.
    friend int defaultKeyComparator(const KestoKey &a, const KestoKey &b)
    {
        if (a._type == Type::Int) {
            if (b._type != Type::Int)
                return -1;
            return a._int < b._int ? -1 : (a._int > b._int ? 1 : 0);
        }
        if (b._type != Type::Text)
            return 1;
        const int c = QString::compare(a._text, b._text, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    friend bool operator==(const KestoKey &a, const KestoKey &b)
    {
        return a._type == b._type && (a._type == Type::Int ? a._int == b._int : a._text == b._text);
    }
    friend bool operator<(const KestoKey &a, const KestoKey &b) { return defaultKeyComparator(a, b) < 0; }
    friend size_t qHash(const KestoKey &k, size_t seed = 0)
    {
        return k._type == Type::Int ? qHash(k._int, seed) : qHash(k._text, seed ^ 0x9e3779b9u);
    }

private:
    enum class Type : quint8 { Null, Int, Text };
    Type _type = Type::Null;
    qint64 _int = 0;
    QString _text;
};

int defaultKeyComparator(const KestoKey &a, const KestoKey &b);

// A date-time that is always local time; read back by the id-16 adapter.
struct DateTimeWithoutTZ
{
    QDateTime dateTime;
    friend bool operator==(const DateTimeWithoutTZ &a, const DateTimeWithoutTZ &b) { return a.dateTime == b.dateTime; }
};

// An integer of any size, kept as its decimal text (optional leading minus).
class KestoBigInt
{
public:
    KestoBigInt() : _digits(QStringLiteral("0")) {}
    // Throws a format error when the text is not a decimal integer.
    explicit KestoBigInt(const QString &decimal);
    const QString &toString() const { return _digits; }
    friend bool operator==(const KestoBigInt &a, const KestoBigInt &b) { return a._digits == b._digits; }

private:
    QString _digits;
};

using KestoValueList = QList<KestoValue>;
// A map keeps the order of its entries; keys are values of any kind.
using KestoMap = QList<std::pair<KestoValue, KestoValue>>;

// A value of a type written by a type adapter (records, date-times, big integers).
struct KestoObjectHolder
{
    std::shared_ptr<void> ptr;
    std::type_index type = typeid(void);
    KestoObject *object = nullptr; // set when the value derives from KestoObject
    friend bool operator==(const KestoObjectHolder &a, const KestoObjectHolder &b) { return a.ptr == b.ptr; }
};

// The dynamic value model of the store: every value a box keeps, with the declared element kind of
// typed lists preserved.
class KestoValue
{
public:
    enum class Type : quint8 {
        Null, Int, Double, Bool, String, Bytes, IntList, DoubleList, BoolList, StringList, List, Map,
        StoredList, Object
    };

    KestoValue() = default;
    KestoValue(std::nullptr_t) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    KestoValue(T v) : _v(std::in_place_index<1>, static_cast<qint64>(v)) {}
    template <std::floating_point T>
    KestoValue(T v) : _v(std::in_place_index<2>, static_cast<double>(v)) {}
    KestoValue(bool v) : _v(std::in_place_index<3>, v) {}
    KestoValue(const QString &v) : _v(std::in_place_index<4>, v) {}
    KestoValue(const char *v) : _v(std::in_place_index<4>, QString::fromUtf8(v)) {}
    KestoValue(const QByteArray &v) : _v(std::in_place_index<5>, v) {}
    KestoValue(const QList<qint64> &v) : _v(std::in_place_index<6>, v) {}
    KestoValue(const QList<int> &v);
    KestoValue(const QList<double> &v) : _v(std::in_place_index<7>, v) {}
    KestoValue(const QList<bool> &v) : _v(std::in_place_index<8>, v) {}
    KestoValue(const QStringList &v) : _v(std::in_place_index<9>, v) {}
    KestoValue(const KestoValueList &v);
    KestoValue(const KestoMap &v);
    KestoValue(std::shared_ptr<KestoListImpl> v);
    KestoValue(const QDateTime &v) : KestoValue(fromObject(std::make_shared<QDateTime>(v))) {}
    KestoValue(const DateTimeWithoutTZ &v) : KestoValue(fromObject(std::make_shared<DateTimeWithoutTZ>(v))) {}
    KestoValue(const KestoBigInt &v) : KestoValue(fromObject(std::make_shared<KestoBigInt>(v))) {}

    // An object written by its registered adapter. The exact type is the dynamic type for
    // polymorphic classes, so an adapter for a subtype is preferred over one for its base.
    template <class T>
    static KestoValue fromObject(std::shared_ptr<T> object);
    template <class T>
        requires(!std::is_pointer_v<T>)
    static KestoValue fromObject(T object)
    {
        return fromObject(std::make_shared<T>(std::move(object)));
    }
    // A general list (type 10) of objects.
    template <class T>
    static KestoValue listOf(const QList<std::shared_ptr<T>> &objects);
    template <class T>
    static KestoValue listOf(const QList<T> &objects);

    Type type() const { return static_cast<Type>(_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isBool() const { return type() == Type::Bool; }
    bool isString() const { return type() == Type::String; }
    bool isObject() const { return type() == Type::Object; }

    // Typed access; a value of another kind fails with a type error.
    qint64 toInt() const;
    double toDouble() const;  // an integer is widened
    bool toBool() const;
    const QString &toString() const;
    const QByteArray &toBytes() const;
    const QList<qint64> &toIntList() const;
    const QList<double> &toDoubleList() const;
    const QList<bool> &toBoolList() const;
    const QStringList &toStringList() const;
    const KestoValueList &toList() const;
    const KestoMap &toMap() const;
    std::shared_ptr<KestoListImpl> toKestoList() const;
    QDateTime toDateTime() const; // an id-16 or id-18 date-time
    KestoBigInt toBigInt() const;
    const KestoObjectHolder &toObjectHolder() const;

    // The object of exact or base type T; null for a null value; a type error otherwise.
    template <class T>
    std::shared_ptr<T> toObject() const;
    // A general list whose elements are all objects of type T (null elements stay null).
    template <class T>
    QList<std::shared_ptr<T>> toObjectList() const;
    // Same, copying each object.
    template <class T>
    QList<T> toValueList() const;
    // Same, moving each object out instead where this value is the only holder of the list and of
    // the object (a value just read); the value is left empty.
    template <class T>
    QList<T> takeValueList() &&;

    QString typeName() const;
    QString toDebugString() const;

    // Deep comparison; objects compare by identity.
    friend bool operator==(const KestoValue &a, const KestoValue &b);

private:
    [[noreturn]] void typeError(const char *expected) const;

    std::variant<std::monostate, qint64, double, bool, QString, QByteArray, QList<qint64>, QList<double>,
                 QList<bool>, QStringList, std::shared_ptr<const KestoValueList>, std::shared_ptr<const KestoMap>,
                 std::shared_ptr<KestoListImpl>, KestoObjectHolder>
        _v;
};

namespace kesto_detail {
template <class T>
KestoObject *asKestoObject(T *p)
{
    if constexpr (std::is_base_of_v<KestoObject, T>)
        return static_cast<KestoObject *>(p);
    else
        return nullptr;
}
KestoObject *toKestoObjectFromHolder(const KestoObjectHolder &h);
} // namespace kesto_detail

template <class T>
KestoValue KestoValue::fromObject(std::shared_ptr<T> object)
{
    if (!object)
        return KestoValue();
    KestoValue v;
    KestoObjectHolder h;
    if constexpr (std::is_polymorphic_v<T>)
        h.type = typeid(*object);
    else
        h.type = typeid(T);
    auto mutableObject = std::const_pointer_cast<std::remove_const_t<T>>(object);
    h.object = kesto_detail::asKestoObject(mutableObject.get());
    // Point at the most-derived object, so a cast from the exact type is always right.
    if constexpr (std::is_polymorphic_v<T>)
        h.ptr = std::shared_ptr<void>(mutableObject, dynamic_cast<void *>(mutableObject.get()));
    else
        h.ptr = mutableObject;
    v._v.template emplace<13>(std::move(h));
    return v;
}

template <class T>
KestoValue KestoValue::listOf(const QList<std::shared_ptr<T>> &objects)
{
    KestoValueList list;
    list.reserve(objects.size());
    for (const auto &o : objects)
        list.append(fromObject(o));
    return KestoValue(list);
}

template <class T>
KestoValue KestoValue::listOf(const QList<T> &objects)
{
    KestoValueList list;
    list.reserve(objects.size());
    for (const auto &o : objects)
        list.append(fromObject(o));
    return KestoValue(list);
}

template <class T>
std::shared_ptr<T> KestoValue::toObject() const
{
    if (isNull())
        return nullptr;
    if (type() != Type::Object)
        typeError(typeid(T).name());
    const auto &h = std::get<13>(_v);
    if (h.type == typeid(T))
        return std::static_pointer_cast<T>(h.ptr);
    if constexpr (std::is_polymorphic_v<T>) {
        if (h.object) {
            if (auto *p = dynamic_cast<T *>(h.object)) {
                // aliasing constructor: shares ownership with the holder
                return std::shared_ptr<T>(h.ptr, p);
            }
        }
    }
    typeError(typeid(T).name());
}

template <class T>
QList<std::shared_ptr<T>> KestoValue::toObjectList() const
{
    QList<std::shared_ptr<T>> out;
    const auto &list = toList();
    out.reserve(list.size());
    for (const auto &v : list)
        out.append(v.template toObject<T>());
    return out;
}

template <class T>
QList<T> KestoValue::toValueList() const
{
    QList<T> out;
    const auto &list = toList();
    out.reserve(list.size());
    for (const auto &v : list) {
        auto p = v.template toObject<T>();
        if (!p)
            typeError(typeid(T).name());
        out.append(*p);
    }
    return out;
}

template <class T>
QList<T> KestoValue::takeValueList() &&
{
    if (type() != Type::List || std::get<10>(_v).use_count() != 1)
        return toValueList<T>();
    const auto &list = *std::get<10>(_v);
    QList<T> out;
    out.reserve(list.size());
    for (const auto &v : list) {
        if (v.type() == Type::Object) {
            const auto &h = std::get<13>(v._v);
            // An object read by T's own adapter is a T of its own (never const).
            if (h.type == typeid(T) && h.ptr.use_count() == 1) {
                out.append(std::move(*static_cast<T *>(h.ptr.get())));
                continue;
            }
        }
        auto p = v.template toObject<T>();
        if (!p)
            typeError(typeid(T).name());
        out.append(*p);
    }
    _v = std::monostate();
    return out;
}

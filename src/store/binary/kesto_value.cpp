/*
 * Checks keys and big integers, and gives typed access, naming and comparison for the dynamic
 * values of a box. A value's type is the index of the alternative its variant holds, so the
 * enumerators of KestoValue::Type, the variant's alternatives and the numbers in std::get and
 * emplace must stay in the same order. The accessors compare the type first and leave through
 * typeError on a mismatch, so callers see a KestoError rather than a std::bad_variant_access. For
 * objects a second check, on the holder's type, has to come before the untyped pointer is cast.
 */
#include "store/binary/kesto_value.h"

#include "store/object/kesto_list.h"
#include "store/object/kesto_object.h"

#include <cxxabi.h>

#include <cmath>

QString kestoTypeName(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // A name that cannot be demangled is used as it is. The text is copied into the QString before
    // the buffer, which __cxa_demangle allocates with malloc, is freed; freeing null after a
    // failure does nothing.
    QString name = status == 0 && demangled ? QString::fromUtf8(demangled) : QString::fromUtf8(type.name());
    std::free(demangled);
    return name;
}

// Repeats the steps of the overload above because a std::type_index gives out its name but not the
// std::type_info it was made from.
QString kestoTypeName(const std::type_index &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromUtf8(demangled) : QString::fromUtf8(type.name());
    std::free(demangled);
    return name;
}

void KestoKey::validate() const
{
    switch (_type) {
    case Type::Null:
        throw KestoError(QStringLiteral("Key must not be null."), KestoError::Kind::Argument);
    case Type::Int:
        if (!fitsIntKey(_int))
            throw KestoError(QStringLiteral("Integer keys need to be in the range 0 - 0xFFFFFFFF"),
                             KestoError::Kind::Argument);
        return;
    case Type::Text:
        // The limit is on UTF-8 bytes, not characters: 128 times "é" is 256 bytes and is refused,
        // while 255 ASCII letters pass. An empty text passes too.
        if (_text.toUtf8().size() > 255)
            throw KestoError(QStringLiteral("String keys need to be a max length of 255"), KestoError::Kind::Argument);
        return;
    }
}

// For display only: the integer key 5 and the text key "5" both give "5", though they are
// different keys.
QString KestoKey::toString() const
{
    switch (_type) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Int:
        return QString::number(_int);
    case Type::Text:
        return _text;
    }
    return {};
}

KestoBigInt::KestoBigInt(const QString &decimal)
{
    // With a leading minus the digits start at 1, so "-" alone has size 1, not above the start,
    // and fails just as an empty text does. A leading plus is refused as well.
    const qsizetype start = decimal.startsWith(u'-') ? 1 : 0;
    bool ok = decimal.size() > start;
    for (qsizetype i = start; ok && i < decimal.size(); ++i)
        ok = decimal[i] >= u'0' && decimal[i] <= u'9';
    if (!ok)
        throw KestoError(QStringLiteral("Invalid big integer: ") + decimal, KestoError::Kind::Format);
    _digits = decimal;
}

KestoValue::KestoValue(const QList<int> &v)
{
    // Widened to the one integer list the variant has, so a list of int equals a list of qint64
    // with the same numbers.
    QList<qint64> list;
    list.reserve(v.size());
    for (int i : v)
        list.append(i);
    _v.emplace<6>(std::move(list));
}

// The list is copied once into a shared constant; copies of the value then share it, and
// takeValueList moves elements out only while a single value holds it.
KestoValue::KestoValue(const KestoValueList &v) : _v(std::in_place_index<10>, std::make_shared<const KestoValueList>(v)) {}
KestoValue::KestoValue(const KestoMap &v) : _v(std::in_place_index<11>, std::make_shared<const KestoMap>(v)) {}
KestoValue::KestoValue(std::shared_ptr<KestoListImpl> v)
{
    // A null pointer leaves the value Null instead of a StoredList holding nothing; toKestoList
    // turns that Null back into a null pointer.
    if (v)
        _v.emplace<12>(std::move(v));
}

// Takes either a plain name such as "int" or the mangled name from typeid. A text that does not
// demangle is shown unchanged, so both kinds of caller get a readable message. It never returns,
// which is why accessors may end with a call to it.
void KestoValue::typeError(const char *expected) const
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(expected, nullptr, nullptr, &status);
    const QString name = status == 0 && demangled ? QString::fromUtf8(demangled) : QString::fromUtf8(expected);
    std::free(demangled);
    throw KestoError(QStringLiteral("type '") + typeName() + QStringLiteral("' is not a subtype of type '") + name +
                         QStringLiteral("'"),
                     KestoError::Kind::Type);
}

qint64 KestoValue::toInt() const
{
    if (type() != Type::Int)
        typeError("int");
    return std::get<1>(_v);
}

double KestoValue::toDouble() const
{
    // The one conversion between kinds: 3 gives 3.0, and integers beyond 2^53 in size may be
    // rounded. A double is never narrowed by toInt.
    if (type() == Type::Int)
        return static_cast<double>(std::get<1>(_v));
    if (type() != Type::Double)
        typeError("double");
    return std::get<2>(_v);
}

bool KestoValue::toBool() const
{
    if (type() != Type::Bool)
        typeError("bool");
    return std::get<3>(_v);
}

// The reference points into this value, so it must not be used after the value is assigned to or
// destroyed; the same holds for the other accessors returning references.
const QString &KestoValue::toString() const
{
    if (type() != Type::String)
        typeError("String");
    return std::get<4>(_v);
}

const QByteArray &KestoValue::toBytes() const
{
    if (type() != Type::Bytes)
        typeError("Uint8List");
    return std::get<5>(_v);
}

const QList<qint64> &KestoValue::toIntList() const
{
    if (type() != Type::IntList)
        typeError("List<int>");
    return std::get<6>(_v);
}

const QList<double> &KestoValue::toDoubleList() const
{
    if (type() != Type::DoubleList)
        typeError("List<double>");
    return std::get<7>(_v);
}

const QList<bool> &KestoValue::toBoolList() const
{
    if (type() != Type::BoolList)
        typeError("List<bool>");
    return std::get<8>(_v);
}

const QStringList &KestoValue::toStringList() const
{
    if (type() != Type::StringList)
        typeError("List<String>");
    return std::get<9>(_v);
}

// Accepts general lists only: a typed list such as List<int> is another alternative and fails
// here, even when empty.
const KestoValueList &KestoValue::toList() const
{
    if (type() != Type::List)
        typeError("List");
    return *std::get<10>(_v);
}

const KestoMap &KestoValue::toMap() const
{
    if (type() != Type::Map)
        typeError("Map");
    return *std::get<11>(_v);
}

std::shared_ptr<KestoListImpl> KestoValue::toKestoList() const
{
    // Null is let through here, unlike in the other accessors of this file.
    if (isNull())
        return nullptr;
    if (type() != Type::StoredList)
        typeError("KestoList");
    return std::get<12>(_v);
}

QDateTime KestoValue::toDateTime() const
{
    if (type() == Type::Object) {
        const auto &h = std::get<13>(_v);
        if (h.type == typeid(QDateTime))
            return *static_cast<const QDateTime *>(h.ptr.get());
        // Both kinds of stored date-time are accepted, and the caller cannot tell from the
        // result's type which one it was.
        if (h.type == typeid(DateTimeWithoutTZ))
            return static_cast<const DateTimeWithoutTZ *>(h.ptr.get())->dateTime;
    }
    typeError("DateTime");
}

KestoBigInt KestoValue::toBigInt() const
{
    if (type() == Type::Object) {
        const auto &h = std::get<13>(_v);
        if (h.type == typeid(KestoBigInt))
            return *static_cast<const KestoBigInt *>(h.ptr.get());
    }
    typeError("BigInt");
}

const KestoObjectHolder &KestoValue::toObjectHolder() const
{
    if (type() != Type::Object)
        typeError("Object");
    return std::get<13>(_v);
}

QString KestoValue::typeName() const
{
    switch (type()) {
    case Type::Null: return QStringLiteral("Null");
    case Type::Int: return QStringLiteral("int");
    case Type::Double: return QStringLiteral("double");
    case Type::Bool: return QStringLiteral("bool");
    case Type::String: return QStringLiteral("String");
    case Type::Bytes: return QStringLiteral("Uint8List");
    case Type::IntList: return QStringLiteral("List<int>");
    case Type::DoubleList: return QStringLiteral("List<double>");
    case Type::BoolList: return QStringLiteral("List<bool>");
    case Type::StringList: return QStringLiteral("List<String>");
    case Type::List: return QStringLiteral("List<dynamic>");
    case Type::Map: return QStringLiteral("Map<dynamic, dynamic>");
    case Type::StoredList: return QStringLiteral("KestoList");
    // An object is named after the exact type recorded in its holder, so for a polymorphic class
    // this is the derived class, not the base it was passed as.
    case Type::Object: return kestoTypeName(std::get<13>(_v).type);
    }
    return {};
}

QString KestoValue::toDebugString() const
{
    switch (type()) {
    case Type::Null: return QStringLiteral("null");
    case Type::Int: return QString::number(std::get<1>(_v));
    // QString::number keeps six significant digits by default, so 0.1234567 shows as 0.123457; the
    // text cannot stand in for the value.
    case Type::Double: return QString::number(std::get<2>(_v));
    case Type::Bool: return std::get<3>(_v) ? QStringLiteral("true") : QStringLiteral("false");
    case Type::String: return std::get<4>(_v);
    case Type::Object: {
        const auto &h = std::get<13>(_v);
        if (h.type == typeid(QDateTime))
            return static_cast<const QDateTime *>(h.ptr.get())->toString(Qt::ISODateWithMs);
        if (h.type == typeid(KestoBigInt))
            return static_cast<const KestoBigInt *>(h.ptr.get())->toString();
        return QStringLiteral("Instance of '") + typeName() + QStringLiteral("'");
    }
    // Bytes, lists, maps and stored lists show their type name only, not their contents.
    default:
        return typeName();
    }
}

bool operator==(const KestoValue &a, const KestoValue &b)
{
    // Kinds must match before contents are looked at: the integer 1 and the double 1.0 differ, and
    // so do a List<int> and a general list of the same integers.
    if (a._v.index() != b._v.index())
        return false;
    switch (a.type()) {
    case KestoValue::Type::Double: {
        const double x = std::get<2>(a._v), y = std::get<2>(b._v);
        // NaN counts as equal to NaN, so a value holding one still equals its own copy.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case KestoValue::Type::List:
        // Compares the lists behind the pointers, element by element through this same operator;
        // comparing the pointers would make equal lists built separately differ.
        return *std::get<10>(a._v) == *std::get<10>(b._v);
    case KestoValue::Type::Map:
        return *std::get<11>(a._v) == *std::get<11>(b._v);
    case KestoValue::Type::Object: {
        const auto &x = std::get<13>(a._v), &y = std::get<13>(b._v);
        // Settles the same object at once, whatever its type; past this point only the three
        // built-in types are compared by content.
        if (x.ptr == y.ptr)
            return true;
        if (x.type != y.type)
            return false;
        if (x.type == typeid(QDateTime))
            return *static_cast<const QDateTime *>(x.ptr.get()) == *static_cast<const QDateTime *>(y.ptr.get());
        if (x.type == typeid(DateTimeWithoutTZ))
            return *static_cast<const DateTimeWithoutTZ *>(x.ptr.get()) == *static_cast<const DateTimeWithoutTZ *>(y.ptr.get());
        if (x.type == typeid(KestoBigInt))
            return *static_cast<const KestoBigInt *>(x.ptr.get()) == *static_cast<const KestoBigInt *>(y.ptr.get());
        // Two separate objects of another type are unequal even if their fields agree, as nothing
        // here knows how to compare them.
        return false;
    }
    default:
        // A stored list reaches this as a shared pointer, so it equals only the same list object,
        // not another with the same entries.
        return a._v == b._v;
    }
}

// The pointer is borrowed: it stays valid only while something shares ownership through the
// holder's ptr, and it is null for types not derived from KestoObject.
KestoObject *kesto_detail::toKestoObjectFromHolder(const KestoObjectHolder &h) { return h.object; }

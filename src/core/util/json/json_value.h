#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// A JSON value that keeps what Qt's JSON classes lose: the order of an object's
// keys (QJsonObject sorts them) and the difference between the integer 7 and the
// number 7.0 (QJsonDocument reads both as an integer). Records encode into it and
// decode from it, so their keys leave in the order the server and the stores expect
// and an integer field given as a fraction is caught.
class JsonValue
{
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };

    using Array = std::vector<JsonValue>;
    using Member = std::pair<QString, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : _type(Type::Bool), _bool(b) {}
    JsonValue(int i) : _type(Type::Int), _int(i) {}
    JsonValue(long i) : _type(Type::Int), _int(i) {}
    JsonValue(long long i) : _type(Type::Int), _int(i) {}
    JsonValue(double d) : _type(Type::Double), _double(d) {}
    JsonValue(const QString &s) : _type(Type::String), _string(s) {}
    JsonValue(const char *s) : _type(Type::String), _string(QString::fromUtf8(s)) {}
    JsonValue(Array a) : _type(Type::Array), _array(std::move(a)) {}
    JsonValue(Object o) : _type(Type::Object), _object(std::move(o)) {}
    template<typename T>
    JsonValue(const std::optional<T> &v)
    {
        if (v)
            *this = JsonValue(*v);
    }

    // An object with the given members, in the given order.
    static JsonValue object(Object members = {}) { return JsonValue(std::move(members)); }
    static JsonValue array(Array items = {}) { return JsonValue(std::move(items)); }
    // A list of anything, each element turned into JSON by the given function.
    template<typename Container, typename Fn>
    static JsonValue arrayOf(const Container &items, Fn toJson)
    {
        Array out;
        out.reserve(items.size());
        for (const auto &item : items)
            out.push_back(toJson(item));
        return JsonValue(std::move(out));
    }

    Type type() const { return _type; }
    bool isNull() const { return _type == Type::Null; }
    bool isBool() const { return _type == Type::Bool; }
    bool isInt() const { return _type == Type::Int; }
    bool isDouble() const { return _type == Type::Double; }
    bool isNumber() const { return _type == Type::Int || _type == Type::Double; }
    bool isString() const { return _type == Type::String; }
    bool isArray() const { return _type == Type::Array; }
    bool isObject() const { return _type == Type::Object; }

    bool toBool() const { return _bool; }
    qint64 toInt() const { return _int; }
    // Any number as a double (an integer converted).
    double toDouble() const { return _type == Type::Int ? double(_int) : _double; }
    const QString &toString() const { return _string; }
    const Array &toArray() const { return _array; }
    const Object &toObject() const { return _object; }

    // Object access: contains() is true for a key present with any value, null included.
    bool contains(const QString &key) const;
    // The member's value, or null when the key is absent or this is no object.
    const JsonValue &operator[](const QString &key) const;
    const JsonValue *find(const QString &key) const;
    QStringList keys() const;
    // Adds a member at the end, or replaces the value of a key already present in place.
    void insert(const QString &key, JsonValue value);

    bool operator==(const JsonValue &other) const;
    bool operator!=(const JsonValue &other) const { return !(*this == other); }

    // Compact JSON text (no blanks between tokens), UTF-8. Fractions always show a
    // point or an exponent, so 7.0 stays "7.0" and reads back as a fraction.
    QByteArray toJsonText() const;
    QString toJsonString() const { return QString::fromUtf8(toJsonText()); }

    // The record text form: {key: value, key: value} with nested objects alike,
    // lists in square brackets and texts unquoted. The values of the keys in `masked`
    // (at any depth) are shown as "***" instead of their content.
    QString toMapText(const QSet<QString> &masked = {}) const;

    // Strict reading of JSON text. Throws JsonDecodeError for malformed text. Numbers
    // without a point or an exponent that fit 64 bits read as integers, others as fractions.
    static JsonValue parse(const QByteArray &text);
    static JsonValue parse(const QString &text) { return parse(text.toUtf8()); }

    // Bridges to Qt's JSON classes. fromQJson cannot tell 7 from 7.0 (Qt has already
    // merged them), so integral doubles come back as integers.
    QJsonValue toQJsonValue() const;
    static JsonValue fromQJson(const QJsonValue &value);

private:
    Type _type = Type::Null;
    bool _bool = false;
    qint64 _int = 0;
    double _double = 0;
    QString _string;
    Array _array;
    Object _object;
};

// A JSON value's type as a word for error messages ("an integer", "a text", ...).
QString jsonTypeName(const JsonValue &value);

// Number and date-time forms shared by the text forms and the codecs.
QString jsonDoubleText(double d);

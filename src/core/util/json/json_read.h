#pragma once

#include "core/util/json/json_error.h"
#include "core/util/json/json_value.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Strict reading of record fields from a decoded JSON object. "require" readers fail
// when the key is absent, null or of another JSON type; "optional" readers give none
// for an absent or null key and fail for another type. Every error names the key;
// errors inside nested records and list elements are prefixed with the path to them.
namespace JsonRead {

// The value must be a JSON object (`what` names it in the error).
const JsonValue &object(const JsonValue &value, const QString &what = QStringLiteral("value"));

qint64 requireInt64(const JsonValue &obj, const QString &key);
std::optional<qint64> optionalInt64(const JsonValue &obj, const QString &key);
int requireInt(const JsonValue &obj, const QString &key);
std::optional<int> optionalInt(const JsonValue &obj, const QString &key);
// Any JSON number, as a double.
double requireNumber(const JsonValue &obj, const QString &key);
std::optional<double> optionalNumber(const JsonValue &obj, const QString &key);
QString requireString(const JsonValue &obj, const QString &key);
std::optional<QString> optionalString(const JsonValue &obj, const QString &key);
bool requireBool(const JsonValue &obj, const QString &key);
std::optional<bool> optionalBool(const JsonValue &obj, const QString &key);
const JsonValue &requireObject(const JsonValue &obj, const QString &key);
// nullptr when absent or null.
const JsonValue *optionalObject(const JsonValue &obj, const QString &key);
const JsonValue::Array &requireArray(const JsonValue &obj, const QString &key);
const JsonValue::Array *optionalArray(const JsonValue &obj, const QString &key);

// Runs `decode` and prefixes any decoding error with `path` so that an error deep in
// a record says where it happened.
template<typename Fn>
auto within(const QString &path, Fn decode) -> decltype(decode())
{
    try {
        return decode();
    } catch (const JsonArgumentError &e) {
        throw JsonArgumentError(path + QLatin1String(": ") + e.message());
    } catch (const JsonDecodeError &e) {
        throw JsonDecodeError(path + QLatin1String(": ") + e.message());
    }
}

QString keyPath(const QString &key);
QString elementPath(const QString &key, qsizetype index);

// A nested record under a required key, decoded by T::fromJson.
template<typename T>
T requireRecord(const JsonValue &obj, const QString &key)
{
    const JsonValue &v = requireObject(obj, key);
    return within(keyPath(key), [&] { return T::fromJson(v); });
}

template<typename T>
std::optional<T> optionalRecord(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = optionalObject(obj, key);
    if (!v)
        return std::nullopt;
    return within(keyPath(key), [&] { return T::fromJson(*v); });
}

// Each element of a list, decoded by `decodeElement` (which gets the element value).
template<typename T, typename Fn>
QList<T> decodeList(const QString &key, const JsonValue::Array &items, Fn decodeElement)
{
    QList<T> out;
    out.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        out << within(elementPath(key, qsizetype(i)), [&] { return decodeElement(items[i]); });
    return out;
}

// A required list of records; each element must be an object.
template<typename T>
QList<T> requireRecordList(const JsonValue &obj, const QString &key)
{
    return decodeList<T>(key, requireArray(obj, key),
                         [](const JsonValue &v) { return T::fromJson(object(v, QStringLiteral("element"))); });
}

// An optional list of records; absent or null gives an empty list.
template<typename T>
QList<T> optionalRecordList(const JsonValue &obj, const QString &key)
{
    const JsonValue::Array *items = optionalArray(obj, key);
    if (!items)
        return {};
    return decodeList<T>(key, *items,
                         [](const JsonValue &v) { return T::fromJson(object(v, QStringLiteral("element"))); });
}

// Enumerations by their integer codes (see core/models/enum_meta.h).
template<typename E>
E requireEnum(const JsonValue &obj, const QString &key);
template<typename E>
std::optional<E> optionalEnum(const JsonValue &obj, const QString &key);

// A date-time from an ISO-8601 text (see parseIsoDateTime).
QDateTime requireDateTime(const JsonValue &obj, const QString &key, int *microseconds = nullptr);

} // namespace JsonRead

// ISO-8601 date-times as the servers and the stores write them: "2024-03-05",
// "2024-03-05T10:20:30", with an optional fraction of up to six digits (more are
// cut), "T" or a blank between date and time, and an optional "Z" or +hh:mm / +hhmm
// / +hh zone. With a zone the result is UTC, without one local time. QDateTime keeps
// milliseconds only; the three digits below them are given in `microseconds`.
// Gives an invalid QDateTime for any other text.
QDateTime parseIsoDateTime(const QString &text, int *microseconds = nullptr);

// year-month-day "T" hours:minutes:seconds "." milliseconds, then three more digits
// of microseconds only when they are not zero, and "Z" only for a UTC date-time.
// Other zones are written in local time.
QString isoDateTimeText(const QDateTime &dateTime, int microseconds = 0);

#include "core/models/enum_meta.h"

namespace JsonRead {

template<typename E>
E requireEnum(const JsonValue &obj, const QString &key)
{
    const std::optional<qint64> code = optionalInt64(obj, key);
    if (!code)
        throw JsonArgumentError(keyPath(key) + QLatin1String(": ") + enumMissingError<E>().message());
    return within(keyPath(key), [&] { return enumFromCode<E>(*code); });
}

template<typename E>
std::optional<E> optionalEnum(const JsonValue &obj, const QString &key)
{
    const std::optional<qint64> code = optionalInt64(obj, key);
    if (!code)
        return std::nullopt;
    return within(keyPath(key), [&] { return enumFromCode<E>(*code); });
}

} // namespace JsonRead

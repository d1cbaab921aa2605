/*
 * Reads typed fields out of a JSON object and converts date-times to and from ISO-8601 text. A
 * lookup passes through layers: present() finds the key, typed() checks its JSON type,
 * optionalValue() converts it, and required() turns a missing result into an error. Each require
 * reader is therefore its optional twin plus that last step, so type and range errors come out the
 * same from both. Failures leave as JsonDecodeError, while parseIsoDateTime reports bad text by an
 * invalid QDateTime, which requireDateTime turns into such an error.
 */
#include "core/util/json/json_read.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <limits>

namespace JsonRead {

namespace {

[[noreturn]] void missing(const QString &key)
{
    throw JsonDecodeError(keyPath(key) + QLatin1String(": required key is missing or null"));
}

[[noreturn]] void wrongType(const QString &key, const QString &expected, const JsonValue &got)
{
    throw JsonDecodeError(keyPath(key) + QLatin1String(": expected ") + expected + QLatin1String(", got ")
                          + jsonTypeName(got));
}

// The value under key, or nullptr when absent or null.
const JsonValue *present(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = obj.find(key);
    // Null and absent become the same nullptr here, which is why the readers above this function
    // cannot tell them apart.
    return (v && !v->isNull()) ? v : nullptr;
}

// The value under key when present; of another JSON type than `is` accepts, an
// error that names `expected`.
const JsonValue *typed(const JsonValue &obj, const QString &key, bool (JsonValue::*is)() const,
                       const char *expected)
{
    const JsonValue *v = present(obj, key);
    // The type test comes in as a pointer to a JsonValue member function, so one check serves all
    // the types. An absent value skips it and stays nullptr.
    if (v && !(v->*is)())
        wrongType(key, QString::fromLatin1(expected), *v);
    return v;
}

// The value of an optional reader, which a required key must have.
template<typename T>
T required(std::optional<T> value, const QString &key)
{
    if (!value)
        missing(key);
    // The optional is this function's own copy, so its content can be moved out, which spares a
    // second copy of a text.
    return std::move(*value);
}

// Overload for the object and list readers, picked because std::optional<T> cannot be deduced from
// a pointer. It hands back a reference instead of a copy, so the JSON must outlive the result.
template<typename T>
const T &required(const T *value, const QString &key)
{
    if (!value)
        missing(key);
    return *value;
}

// An optional reader of plain values: the typed value converted by `get`.
template<typename Get>
auto optionalValue(const JsonValue &obj, const QString &key, bool (JsonValue::*is)() const,
                   const char *expected, Get get) -> std::optional<decltype(get(obj))>
{
    // The return type is worked out from get applied to a JsonValue; obj only stands in there and
    // is not converted.
    if (const JsonValue *v = typed(obj, key, is, expected))
        return get(*v);
    return std::nullopt;
}

} // namespace

QString keyPath(const QString &key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

QString elementPath(const QString &key, qsizetype index)
{
    // Gives "items"[2] for key items and index 2; the index counts from zero.
    return keyPath(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

const JsonValue &object(const JsonValue &value, const QString &what)
{
    if (!value.isObject())
        throw JsonDecodeError(QStringLiteral("expected %1 to be an object, got %2").arg(what, jsonTypeName(value)));
    return value;
}

std::optional<qint64> optionalInt64(const JsonValue &obj, const QString &key)
{
    return optionalValue(obj, key, &JsonValue::isInt, "an integer", [](const JsonValue &v) { return v.toInt(); });
}

qint64 requireInt64(const JsonValue &obj, const QString &key)
{
    return required(optionalInt64(obj, key), key);
}

std::optional<int> optionalInt(const JsonValue &obj, const QString &key)
{
    const auto v = optionalInt64(obj, key);
    if (!v)
        return std::nullopt;
    // Checked before narrowing, so 2147483648 is an error and does not wrap to a negative int.
    // requireInt inherits this check.
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw JsonDecodeError(keyPath(key) + QLatin1String(": integer out of range: ") + QString::number(*v));
    return int(*v);
}

int requireInt(const JsonValue &obj, const QString &key)
{
    return required(optionalInt(obj, key), key);
}

std::optional<double> optionalNumber(const JsonValue &obj, const QString &key)
{
    return optionalValue(obj, key, &JsonValue::isNumber, "a number", [](const JsonValue &v) { return v.toDouble(); });
}

double requireNumber(const JsonValue &obj, const QString &key)
{
    return required(optionalNumber(obj, key), key);
}

std::optional<QString> optionalString(const JsonValue &obj, const QString &key)
{
    return optionalValue(obj, key, &JsonValue::isString, "a text", [](const JsonValue &v) { return v.toString(); });
}

QString requireString(const JsonValue &obj, const QString &key)
{
    return required(optionalString(obj, key), key);
}

std::optional<bool> optionalBool(const JsonValue &obj, const QString &key)
{
    return optionalValue(obj, key, &JsonValue::isBool, "a boolean", [](const JsonValue &v) { return v.toBool(); });
}

bool requireBool(const JsonValue &obj, const QString &key)
{
    return required(optionalBool(obj, key), key);
}

const JsonValue *optionalObject(const JsonValue &obj, const QString &key)
{
    return typed(obj, key, &JsonValue::isObject, "an object");
}

const JsonValue &requireObject(const JsonValue &obj, const QString &key)
{
    return required(optionalObject(obj, key), key);
}

const JsonValue::Array *optionalArray(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = typed(obj, key, &JsonValue::isArray, "a list");
    // The address is that of the array inside the JSON, valid only as long as the JSON value
    // lives.
    return v ? &v->toArray() : nullptr;
}

const JsonValue::Array &requireArray(const JsonValue &obj, const QString &key)
{
    return required(optionalArray(obj, key), key);
}

QDateTime requireDateTime(const JsonValue &obj, const QString &key, int *microseconds)
{
    const QString text = requireString(obj, key);
    const QDateTime dt = parseIsoDateTime(text, microseconds);
    if (!dt.isValid())
        throw JsonDecodeError(keyPath(key) + QLatin1String(": not an ISO-8601 date-time: ") + text);
    return dt;
}

} // namespace JsonRead

QDateTime parseIsoDateTime(const QString &text, int *microseconds)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]|(?:[-+])\d\d(?::?\d\d)?)?)?$)"));
    // Dashes and colons are optional. In 20240305 the year group first grabs six digits, then
    // backs off to 2024 so that month and day still find two digits each.
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Cut or padded to six digits so that the number counts microseconds: "5" becomes 500000, and
    // "1234567" becomes 123456, that is 123 ms here and 456 in microseconds.
    QString fraction = m.captured(7).left(6);
    while (fraction.size() < 6)
        fraction += QLatin1Char('0');
    const int micros = fraction.toInt();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, micros / 1000);
    // No rolling over: 2024-02-30 or 25:00 is not a date-time.
    if (!date.isValid() || !time.isValid())
        return {};
    // Set only once date and time are valid; for text that fails earlier the caller's variable
    // keeps its old value.
    if (microseconds)
        *microseconds = micros % 1000;
    // The pattern allows a blank before Z, which must go before the comparison below.
    const QString zone = m.captured(8).trimmed();
    // Without a zone, the instant meant depends on the time zone of the machine that reads it.
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int offsetHours = digits.left(2).toInt();
    const int offsetMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    // The pattern takes any two digits as offset minutes, so +03:75 gets this far and is refused
    // here.
    if (offsetMinutes > 59)
        return {};
    // For +03:30 this is 3 * 3600 + 30 * 60 = 12600, so 10:20:30+03:30 ends up as 06:50:30 UTC.
    const int offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

QString isoDateTimeText(const QDateTime &dateTime, int microseconds)
{
    const bool utc = dateTime.timeSpec() == Qt::UTC;
    // A date-time with a fixed offset is moved to local time first, since the text carries no
    // offset and parseIsoDateTime reads text without a zone as local.
    const QDateTime dt = utc ? dateTime : dateTime.toLocalTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
    QString year;
    const int y = d.year();
    // Years beyond four digits, or below zero, get a sign and six digits: 12024 is written +012024
    // and -5 is written -000005. The parser accepts both forms.
    if (y >= 0 && y <= 9999)
        year = pad(y, 4);
    else
        year = (y < 0 ? QLatin1String("-") : QLatin1String("+")) + pad(qAbs(y), 6);
    QString out = year + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2) + QLatin1Char('T')
                  + pad(t.hour(), 2) + QLatin1Char(':') + pad(t.minute(), 2) + QLatin1Char(':') + pad(t.second(), 2)
                  + QLatin1Char('.') + pad(t.msec(), 3);
    // Padded to three digits to sit right after the milliseconds: 7 ms and 45 microseconds give
    // .007045.
    if (microseconds != 0)
        out += pad(microseconds % 1000, 3);
    if (utc)
        out += QLatin1Char('Z');
    return out;
}

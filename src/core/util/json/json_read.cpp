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
    return (v && !v->isNull()) ? v : nullptr;
}

} // namespace

QString keyPath(const QString &key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

QString elementPath(const QString &key, qsizetype index)
{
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
    const JsonValue *v = present(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->isInt())
        wrongType(key, QStringLiteral("an integer"), *v);
    return v->toInt();
}

qint64 requireInt64(const JsonValue &obj, const QString &key)
{
    const auto v = optionalInt64(obj, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<int> optionalInt(const JsonValue &obj, const QString &key)
{
    const auto v = optionalInt64(obj, key);
    if (!v)
        return std::nullopt;
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw JsonDecodeError(keyPath(key) + QLatin1String(": integer out of range: ") + QString::number(*v));
    return int(*v);
}

int requireInt(const JsonValue &obj, const QString &key)
{
    const auto v = optionalInt(obj, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<double> optionalNumber(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = present(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->isNumber())
        wrongType(key, QStringLiteral("a number"), *v);
    return v->toDouble();
}

double requireNumber(const JsonValue &obj, const QString &key)
{
    const auto v = optionalNumber(obj, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<QString> optionalString(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = present(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->isString())
        wrongType(key, QStringLiteral("a text"), *v);
    return v->toString();
}

QString requireString(const JsonValue &obj, const QString &key)
{
    auto v = optionalString(obj, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<bool> optionalBool(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = present(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->isBool())
        wrongType(key, QStringLiteral("a boolean"), *v);
    return v->toBool();
}

bool requireBool(const JsonValue &obj, const QString &key)
{
    const auto v = optionalBool(obj, key);
    if (!v)
        missing(key);
    return *v;
}

const JsonValue *optionalObject(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = present(obj, key);
    if (!v)
        return nullptr;
    if (!v->isObject())
        wrongType(key, QStringLiteral("an object"), *v);
    return v;
}

const JsonValue &requireObject(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = optionalObject(obj, key);
    if (!v)
        missing(key);
    return *v;
}

const JsonValue::Array *optionalArray(const JsonValue &obj, const QString &key)
{
    const JsonValue *v = present(obj, key);
    if (!v)
        return nullptr;
    if (!v->isArray())
        wrongType(key, QStringLiteral("a list"), *v);
    return &v->toArray();
}

const JsonValue::Array &requireArray(const JsonValue &obj, const QString &key)
{
    const JsonValue::Array *v = optionalArray(obj, key);
    if (!v)
        missing(key);
    return *v;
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
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    QString fraction = m.captured(7).left(6);
    while (fraction.size() < 6)
        fraction += QLatin1Char('0');
    const int micros = fraction.toInt();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, micros / 1000);
    // No rolling over: 2024-02-30 or 25:00 is not a date-time.
    if (!date.isValid() || !time.isValid())
        return {};
    if (microseconds)
        *microseconds = micros % 1000;
    const QString zone = m.captured(8).trimmed();
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int offsetHours = digits.left(2).toInt();
    const int offsetMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (offsetMinutes > 59)
        return {};
    const int offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

QString isoDateTimeText(const QDateTime &dateTime, int microseconds)
{
    const bool utc = dateTime.timeSpec() == Qt::UTC;
    const QDateTime dt = utc ? dateTime : dateTime.toLocalTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
    QString year;
    const int y = d.year();
    if (y >= 0 && y <= 9999)
        year = pad(y, 4);
    else
        year = (y < 0 ? QLatin1String("-") : QLatin1String("+")) + pad(qAbs(y), 6);
    QString out = year + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2) + QLatin1Char('T')
                  + pad(t.hour(), 2) + QLatin1Char(':') + pad(t.minute(), 2) + QLatin1Char(':') + pad(t.second(), 2)
                  + QLatin1Char('.') + pad(t.msec(), 3);
    if (microseconds != 0)
        out += pad(microseconds % 1000, 3);
    if (utc)
        out += QLatin1Char('Z');
    return out;
}

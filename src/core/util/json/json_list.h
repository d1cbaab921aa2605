#pragma once

#include "core/util/json/json_read.h"

#include <QList>

// Lists in the records' JSON: records by their own codecs, enumerations by
// their integer codes.

// Each record by its toJson().
template<typename T>
JsonValue recordArray(const QList<T> &values)
{
    return JsonValue::arrayOf(values, [](const T &v) { return v.toJson(); });
}

// Each value by its code.
template<typename E>
JsonValue codeArray(const QList<E> &values)
{
    return JsonValue::arrayOf(values, [](E v) { return JsonValue(enumCode(v)); });
}

namespace JsonRead {

// A required list of enumeration codes; a null element is a missing code.
template<typename E>
QList<E> requireEnumList(const JsonValue &json, const QString &key)
{
    return decodeList<E>(key, requireArray(json, key), [](const JsonValue &v) {
        if (v.isNull())
            throw enumMissingError<E>();
        if (!v.isInt())
            throw JsonDecodeError(QStringLiteral("expected an integer code, got ") + jsonTypeName(v));
        return enumFromCode<E>(v.toInt());
    });
}

} // namespace JsonRead

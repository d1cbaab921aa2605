#pragma once

#include "core/util/json/json_error.h"
#include "core/util/json/json_value.h"

#include <gtest/gtest.h>

#include <functional>

// Decodes `json` with `decode` and gives the error it raised, or an empty text when none.
// `argument` is set when the error was an argument error (enumeration codes).
inline QString decodeError(const std::function<void(const JsonValue &)> &decode, const char *json,
                           bool *argument = nullptr)
{
    const JsonValue value = JsonValue::parse(QByteArray(json));
    try {
        decode(value);
    } catch (const JsonArgumentError &e) {
        if (argument)
            *argument = true;
        return e.message();
    } catch (const JsonDecodeError &e) {
        if (argument)
            *argument = false;
        return e.message();
    }
    return {};
}

inline JsonValue J(const char *json)
{
    return JsonValue::parse(QByteArray(json));
}

// Compact JSON text of a value, for comparing whole encodings including key order.
inline std::string text(const JsonValue &v)
{
    return v.toJsonText().toStdString();
}

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

#pragma once

#include "core/util/json/json_error.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every enumeration of the records declares its values with their integer codes as
// the C++ values and lists them once in an EnumMeta specialisation (name of the
// enumeration, each value with its name, in declaration order). The helpers below
// give the text form ("MPAA.PG_13"), the code, and strict decoding from a code.
struct EnumEntry
{
    int code;
    const char *name;
};

template<typename E>
struct EnumMeta; // static const char *typeName(); static const QList<EnumEntry> &entries();

template<typename E>
int enumCode(E value)
{
    return static_cast<int>(value);
}

template<typename E>
QString enumName(E value)
{
    for (const auto &entry : EnumMeta<E>::entries()) {
        if (entry.code == static_cast<int>(value))
            return QString::fromLatin1(entry.name);
    }
    return QString::number(static_cast<int>(value));
}

// The text form of a value: the enumeration's name, a point and the value's name.
template<typename E>
QString enumToString(E value)
{
    return QString::fromLatin1(EnumMeta<E>::typeName()) + QLatin1Char('.') + enumName(value);
}

template<typename E>
QList<E> enumValues()
{
    QList<E> out;
    for (const auto &entry : EnumMeta<E>::entries())
        out << static_cast<E>(entry.code);
    return out;
}

template<typename E>
bool isEnumCode(qint64 code)
{
    for (const auto &entry : EnumMeta<E>::entries()) {
        if (entry.code == code)
            return true;
    }
    return false;
}

// "0, 1, 2, 3, 5, 6"
template<typename E>
QString enumSupportedCodes()
{
    QStringList codes;
    for (const auto &entry : EnumMeta<E>::entries())
        codes << QString::number(entry.code);
    return codes.join(QLatin1String(", "));
}

// The value of a code; a code outside the list raises an argument error that names
// the code and the supported codes.
template<typename E>
E enumFromCode(qint64 code)
{
    if (!isEnumCode<E>(code))
        throw JsonArgumentError(QStringLiteral("`%1` is not one of the supported values: %2")
                                    .arg(code)
                                    .arg(enumSupportedCodes<E>()));
    return static_cast<E>(code);
}

// The error for a required code that is absent.
template<typename E>
JsonArgumentError enumMissingError()
{
    return JsonArgumentError(QStringLiteral("A value must be provided. Supported values: %1")
                                 .arg(enumSupportedCodes<E>()));
}

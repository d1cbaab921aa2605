/*
 * Holds an example sentence and its translation as a small value type. Its three properties are
 * bound straight to the members, so they can be written as well as read through the property
 * system.
 */
#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

// An example sentence of a definition or a preposition usage, with its translation.
class DictionaryExample
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString translatedText MEMBER translatedText)

public:
    qint64 id = 0;
    QString text;
    QString translatedText;

    DictionaryExample() = default;
    DictionaryExample(qint64 id, QString text, QString translatedText)
        : id(id), text(std::move(text)), translatedText(std::move(translatedText)) {}

    static DictionaryExample fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

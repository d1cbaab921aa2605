#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

// An example sentence of a definition or a preposition usage, with its translation.
class DictionaryExample
{
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString translatedText MEMBER translatedText)

public:
    int id = 0;
    QString text;
    QString translatedText;

    DictionaryExample() = default;
    DictionaryExample(int id, QString text, QString translatedText)
        : id(id), text(std::move(text)), translatedText(std::move(translatedText)) {}

    static DictionaryExample fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

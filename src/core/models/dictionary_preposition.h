/*
 * Holds a preposition usage as a value type that owns its list of examples. The scalar properties
 * are bound to members and can be written, while the examples are exposed through a read-only
 * accessor.
 */
#pragma once

#include "core/models/dictionary_example.h"

#include <QList>

// A preposition usage of a definition, with its own examples.
class DictionaryPreposition
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString translatedText MEMBER translatedText)
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(QList<DictionaryExample> examples READ examplesValue)

public:
    qint64 id = 0;
    QString text;
    QString translatedText;
    int position = 0;
    QList<DictionaryExample> examples;

    DictionaryPreposition() = default;
    DictionaryPreposition(qint64 id, QString text, QString translatedText, int position,
                          QList<DictionaryExample> examples = {})
        : id(id), text(std::move(text)), translatedText(std::move(translatedText)), position(position),
          examples(std::move(examples)) {}

    static DictionaryPreposition fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    // Hands out a copy, so changing the returned list leaves this usage as it was; C++ code edits
    // the examples member directly.
    QList<DictionaryExample> examplesValue() const { return examples; }
};

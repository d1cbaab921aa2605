#pragma once

#include "store/object/kesto_object.h"
#include "core/models/dictionary_definition.h"
#include "core/models/dictionary_steam.h"

#include <QList>
#include <QString>

#include <optional>

// A headword with its pronunciations, short definition, numbered definitions and the
// word forms under which it is found. The box store keeps `id`, `text`, the
// definitions and the word forms; the rest comes with online and nested entries.
class DictionaryEntry : public KestoObject
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString pronunciationUs READ pronunciationUsValue)
    Q_PROPERTY(QString pronunciationUk READ pronunciationUkValue)
    Q_PROPERTY(QString shortDefinition READ shortDefinitionValue)
    Q_PROPERTY(QList<DictionaryDefinition> definitions READ definitionsValue)
    Q_PROPERTY(QList<DictionarySteam> steams READ steamsValue)

public:
    qint64 id = 0;
    QString text;
    std::optional<QString> pronunciationUs;
    std::optional<QString> pronunciationUk;
    std::optional<QString> shortDefinition;
    QList<DictionaryDefinition> definitions;
    QList<DictionarySteam> steams;

    DictionaryEntry() = default;
    DictionaryEntry(qint64 id, QString text, QList<DictionaryDefinition> definitions = {},
                    QList<DictionarySteam> steams = {})
        : id(id), text(std::move(text)), definitions(std::move(definitions)), steams(std::move(steams)) {}

    static DictionaryEntry fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    QString pronunciationUsValue() const { return pronunciationUs.value_or(QString()); }
    QString pronunciationUkValue() const { return pronunciationUk.value_or(QString()); }
    QString shortDefinitionValue() const { return shortDefinition.value_or(QString()); }

    QList<DictionaryDefinition> definitionsValue() const { return definitions; }
    QList<DictionarySteam> steamsValue() const { return steams; }
};

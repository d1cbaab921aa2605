/*
 * Holds one definition of a word as a value type, with conversion to and from JSON and read access
 * through Qt properties. Details that may be missing are kept as optionals, and small accessors
 * turn them into plain Qt types for the property system. JSON output works from the optionals
 * themselves, not from those accessors.
 */
#pragma once

#include "store/object/kesto_object.h"
#include "core/models/dictionary_example.h"
#include "core/models/dictionary_preposition.h"
#include "core/models/part_of_speech.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// One numbered definition of a dictionary entry. Only `id`, `text` and
// `secondaryText` are kept in the box store; the other fields come with online and
// nested entries.
class DictionaryDefinition : public KestoObject
{
    // Q_GADGET gives a plain value class properties without making it a QObject, so there are no
    // change signals. The word forms, the two flags, the position and the full form have no
    // property and are reachable from C++ only.
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString secondaryText READ secondaryTextValue)
    Q_PROPERTY(QVariant partOfSpeechCode READ partOfSpeechCode)
    Q_PROPERTY(QString synonyms READ synonymsValue)
    Q_PROPERTY(QString antonyms READ antonymsValue)
    Q_PROPERTY(QString description READ descriptionValue)
    Q_PROPERTY(QString descriptionTitle READ descriptionTitleValue)
    Q_PROPERTY(QList<DictionaryExample> examples READ examplesValue)
    Q_PROPERTY(QList<DictionaryPreposition> prepositions READ prepositionsValue)

public:
    qint64 id = 0;
    QString text;
    // Unset is different from an empty string here, but secondaryTextValue() returns an empty
    // string for both.
    std::optional<QString> secondaryText;
    std::optional<PartOfSpeech> partOfSpeech;
    std::optional<QString> superlativeForm;
    std::optional<QString> comparativeForm;
    // Has three states: countable, not countable, or unset when the source did not say. Test that
    // it has a value before reading it.
    std::optional<bool> isCountable;
    std::optional<QString> pastForm;
    std::optional<QString> pastParticipleForm;
    std::optional<bool> isProperName;
    std::optional<int> position;
    std::optional<QString> descriptionTitle;
    std::optional<QString> description;
    std::optional<QString> synonyms;
    std::optional<QString> antonyms;
    std::optional<QString> fullForm;
    QList<DictionaryExample> examples;
    QList<DictionaryPreposition> prepositions;

    DictionaryDefinition() = default;
    // The positional order is id, secondaryText, text; the rest are set as fields.
    DictionaryDefinition(qint64 id, std::optional<QString> secondaryText, QString text)
        : id(id), text(std::move(text)), secondaryText(std::move(secondaryText)) {}

    static DictionaryDefinition fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    QString secondaryTextValue() const { return secondaryText.value_or(QString()); }
    // An unset part of speech gives an invalid QVariant, so a property reader can tell it apart
    // from every real code, including 0.
    QVariant partOfSpeechCode() const { return partOfSpeech ? QVariant(enumCode(*partOfSpeech)) : QVariant(); }
    QString synonymsValue() const { return synonyms.value_or(QString()); }
    QString antonymsValue() const { return antonyms.value_or(QString()); }
    QString descriptionValue() const { return description.value_or(QString()); }
    QString descriptionTitleValue() const { return descriptionTitle.value_or(QString()); }

    // Returns the list by value; Qt lists share their data until one copy is changed, so this is
    // cheap and changes to the result do not reach the definition.
    QList<DictionaryExample> examplesValue() const { return examples; }
    QList<DictionaryPreposition> prepositionsValue() const { return prepositions; }
};

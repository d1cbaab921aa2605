/*
 * Holds one tip as plain public fields and shows it to QML through properties. QML has no use for
 * std::optional, so the getters ending in Value turn an absent field into an empty or invalid
 * value, while hasDescription and hasEntry tell whether it was there. tipType alone decides which
 * one of the three kind checks is true.
 */
#pragma once

#include "core/models/dictionary_entry.h"

#include <QString>
#include <QVariant>

#include <optional>

// A tip on one English word of a sentence. Equal tips have the same word index,
// word text, description and kind (`ti`, `te` and `entry` take no part).
class WordTip
{
    Q_GADGET
    Q_PROPERTY(QString wordText READ wordTextValue)
    Q_PROPERTY(QVariant wordIndex READ wordIndexValue)
    Q_PROPERTY(int tipType MEMBER tipType)
    Q_PROPERTY(QString description READ descriptionValue)
    Q_PROPERTY(bool hasDescription READ hasDescription)
    Q_PROPERTY(bool isVocabulary READ isVocabulary)
    Q_PROPERTY(bool isReference READ isReference)
    Q_PROPERTY(bool isPronunciation READ isPronunciation)
    Q_PROPERTY(bool hasEntry READ hasEntry)
    Q_PROPERTY(DictionaryEntry entry READ entryValue)

public:
    std::optional<QString> wordText;
    std::optional<int> wordIndex;
    // 0 vocabulary, 1 reference, any other value pronunciation.
    int tipType = 0;
    std::optional<QString> description;
    std::optional<int> ti;
    std::optional<int> te;
    std::optional<DictionaryEntry> entry;

    WordTip() = default;
    WordTip(std::optional<QString> wordText, std::optional<int> wordIndex, int tipType,
            std::optional<QString> description = std::nullopt, std::optional<int> ti = std::nullopt,
            std::optional<int> te = std::nullopt, std::optional<DictionaryEntry> entry = std::nullopt)
        : wordText(std::move(wordText)), wordIndex(wordIndex), tipType(tipType), description(std::move(description)),
          ti(ti), te(te), entry(std::move(entry)) {}

    bool isVocabulary() const { return tipType == 0; }
    bool isReference() const { return tipType == 1; }
    // Covers negative numbers too, so exactly one of the three checks holds for any tipType.
    bool isPronunciation() const { return tipType != 0 && tipType != 1; }
    // A word shows as tipped only when its tip has a description.
    bool hasDescription() const { return description.has_value(); }
    bool hasEntry() const { return entry.has_value(); }

    // Optionals are compared as such: two absent texts are equal, but an absent text differs from
    // a present empty one.
    bool operator==(const WordTip &other) const
    {
        return wordIndex == other.wordIndex && wordText == other.wordText && description == other.description
               && tipType == other.tipType;
    }
    bool operator!=(const WordTip &other) const { return !(*this == other); }

    static WordTip fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    QString wordTextValue() const { return wordText.value_or(QString()); }
    // An absent index gives an invalid QVariant, so QML can tell it from index 0, the first number
    // a plain int would confuse it with.
    QVariant wordIndexValue() const { return wordIndex ? QVariant(*wordIndex) : QVariant(); }
    QString descriptionValue() const { return description.value_or(QString()); }
    // Gives a default entry when there is none; ask hasEntry first to tell the two apart.
    DictionaryEntry entryValue() const { return entry.value_or(DictionaryEntry()); }
};

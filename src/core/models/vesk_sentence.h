#pragma once

#include "core/models/word_tip.h"

#include <QList>
#include <QString>

// A timed sentence of a subtitle with its English and native text and word tips.
class VeskSentence
{
    Q_GADGET
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(int startMs MEMBER startMs)
    Q_PROPERTY(int endMs MEMBER endMs)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString nativeText MEMBER nativeText)
    Q_PROPERTY(QList<WordTip> wordTips MEMBER wordTips)
    Q_PROPERTY(bool isEmptySentence READ isEmptySentence)

public:
    // -1 marks the empty sentence.
    int position = -1;
    int startMs = 0;
    int endMs = 0;
    QString text;
    QString nativeText;
    QList<WordTip> wordTips;

    // The default sentence is the empty sentence: no sentence is current.
    VeskSentence() = default;
    VeskSentence(int position, int startMs, int endMs, QString text, QString nativeText,
                 QList<WordTip> wordTips = {})
        : position(position), startMs(startMs), endMs(endMs), text(std::move(text)),
          nativeText(std::move(nativeText)), wordTips(std::move(wordTips)) {}

    // Position -1, times 0, both texts empty and no tips.
    static VeskSentence empty() { return VeskSentence(); }
    bool isEmptySentence() const { return *this == empty(); }

    bool operator==(const VeskSentence &other) const
    {
        return position == other.position && text == other.text && nativeText == other.nativeText
               && startMs == other.startMs && endMs == other.endMs && wordTips == other.wordTips;
    }
    bool operator!=(const VeskSentence &other) const { return !(*this == other); }

    static VeskSentence fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

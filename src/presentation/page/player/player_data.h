#pragma once

#include "core/models/vesk_sentence.h"
#include "core/models/vesk_subtitle.h"
#include "presentation/base/state_data.h"

#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <optional>

// The state record of the catalogue player, replaced whole on every change.
// The second flag is never set here.
struct PlayerData : StateData
{
    Q_GADGET
    Q_PROPERTY(VeskSentence currentSentence MEMBER currentSentence)
    Q_PROPERTY(int subtitleDelayMilis MEMBER subtitleDelayMilis)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle)
    Q_PROPERTY(QString loadingMessage MEMBER loadingMessage)
    Q_PROPERTY(QString currentText READ currentText)
    Q_PROPERTY(QString currentNativeText READ currentNativeText)
    // The sentence's word tips as the line draws them, and those that carry a description.
    Q_PROPERTY(QVariantList currentWordTips READ currentWordTips)
    Q_PROPERTY(QVariantList describedWordTips READ describedWordTips)

public:
    VeskSentence currentSentence = VeskSentence::empty();
    int subtitleDelayMilis = 0;
    std::optional<VeskSubtitle> subtitle;
    QString loadingMessage;

    bool hasSubtitle() const { return subtitle.has_value(); }
    QString currentText() const { return currentSentence.text; }
    QString currentNativeText() const { return currentSentence.nativeText; }
    QVariantList currentWordTips() const;
    QVariantList describedWordTips() const;

    bool operator==(const PlayerData &o) const
    {
        return sameFlags(o) && currentSentence == o.currentSentence && subtitleDelayMilis == o.subtitleDelayMilis
               && subtitle == o.subtitle && loadingMessage == o.loadingMessage;
    }
};

// The record of the film-selection view model, which holds nothing more.
struct SelectVideoData : StateData
{
    Q_GADGET
public:
    bool operator==(const SelectVideoData &o) const { return sameFlags(o); }
};

Q_DECLARE_METATYPE(PlayerData)
Q_DECLARE_METATYPE(SelectVideoData)

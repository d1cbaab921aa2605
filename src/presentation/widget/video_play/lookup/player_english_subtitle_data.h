#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/translated_text_view_model.h"
#include "presentation/base/state_data.h"

#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QVariantList>

#include <optional>

// The state record of the English line's look-up: the offline entries of the
// selection, its online translation, and the full entry from the server.
struct PlayerEnglishSubtitleData : StateData
{
    Q_GADGET
    Q_PROPERTY(bool searchingInDictionary MEMBER searchingInDictionary)
    Q_PROPERTY(bool searchingInRemoteDictionary MEMBER searchingInRemoteDictionary)
    // The translation strip's source text ("" when there is none) and its state.
    Q_PROPERTY(QString translatedSource READ translatedSource)
    Q_PROPERTY(bool translationPending READ translationPending)
    Q_PROPERTY(QString translation READ translationText)
    // The translation is a canned answer, not the service's.
    Q_PROPERTY(bool translationCanned READ translationCanned)
    Q_PROPERTY(QString translationError MEMBER translationError)
    // Entries in their JSON form, as the entry views read them.
    Q_PROPERTY(QVariantList dbDictionaryEntries READ dbDictionaryEntriesVariant)
    Q_PROPERTY(QVariant searchedDictionaryEntry READ searchedDictionaryEntryVariant)

public:
    bool searchingInDictionary = false;
    std::optional<TranslatedTextViewModel> translatedText;
    // Why the last translation failed; "" while none failed. Replaces the
    // strip's progress circle, so a failure never leaves it spinning.
    QString translationError;
    QList<DictionaryEntry> dbDictionaryEntries;
    std::optional<DictionaryEntry> searchedDictionaryEntry;
    bool searchingInRemoteDictionary = false;

    QString translatedSource() const { return translatedText ? translatedText->text : QString(); }
    bool translationPending() const { return translatedText && translatedText->isPending(); }
    QString translationText() const { return translatedText ? translatedText->translationValue() : QString(); }
    bool translationCanned() const { return translatedText && translatedText->canned; }
    QVariantList dbDictionaryEntriesVariant() const;
    QVariant searchedDictionaryEntryVariant() const;

    static QVariantMap entryVariant(const DictionaryEntry &entry);

    bool operator==(const PlayerEnglishSubtitleData &o) const;
};

Q_DECLARE_METATYPE(PlayerEnglishSubtitleData)

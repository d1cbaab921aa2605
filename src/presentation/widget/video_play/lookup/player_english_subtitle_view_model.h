#pragma once

#include "data/repository/dictionary_repository.h"
#include "data/repository/leitner_repository.h"
#include "data/service/translate/translator.h"
#include "presentation/base/view_model.h"
#include "widget/video_play/lookup/player_english_subtitle_data.h"

#include <QFuture>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// Looks up the English line's selection: the offline dictionary first, the
// online translation when it finds nothing, the server's full entry on
// request; and saves entries to the Leitner box and to word categories.
class PlayerEnglishSubtitleViewModel : public ViewModel<PlayerEnglishSubtitleData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the view-model factory")

public:
    PlayerEnglishSubtitleViewModel(std::shared_ptr<Translator> translator,
                                   std::shared_ptr<DictionaryRepository> dictionaryRepository,
                                   std::shared_ptr<LeitnerRepository> leitnerRepository, QObject *parent = nullptr);

    Q_INVOKABLE void init() {}

    QFuture<void> searchWordInLiteDb(const QString &text);
    QFuture<void> translate(const QString &text);
    QFuture<void> getDictionaryEntry(qint64 entryId);
    // False when the word could not be stored (an error snack bar is shown then).
    QFuture<bool> addWordToLeitner(const DictionaryEntry &entry);
    void addWordToSavedWords(const QList<qint64> &categoryKeys, const DictionaryEntry &entry);
    QList<std::shared_ptr<SavedWordCategory>> getSavedWordCategories();

    // The same for QML, where entries travel in their JSON form.
    Q_INVOKABLE void addEntryToLeitner(const QVariantMap &entry);
    Q_INVOKABLE void addEntryToSavedWords(const QVariantList &categoryKeys, const QVariantMap &entry);
    // Each category as {key, name, rightToLeft (the name's own direction)}, in the repository's order.
    Q_INVOKABLE QVariantList savedWordCategories();

    static std::optional<DictionaryEntry> entryFromVariant(const QVariantMap &entry);

private:
    struct Update
    {
        std::optional<QList<DictionaryEntry>> dbDictionaryEntries = std::nullopt;
        std::optional<DictionaryEntry> searchedDictionaryEntry = std::nullopt;
        std::optional<bool> searchingInDictionary = std::nullopt;
        bool searchingInRemoteDictionary = false;
        bool setNullSearchedDictionaryEntry = false;
        std::optional<std::optional<TranslatedTextViewModel>> translatedText = std::nullopt;
        std::optional<QString> translationError = std::nullopt;
    };
    void _updateState(const Update &update);
    QFuture<void> _translate(const QString &text, quint64 serial);

    std::shared_ptr<Translator> _translator;
    std::shared_ptr<DictionaryRepository> _dictionaryRepository;
    std::shared_ptr<LeitnerRepository> _leitnerRepository;
    // Bumped by each selection and each details request, so an answer that
    // arrives after a newer one started is dropped.
    quint64 _selectionSerial = 0;
    quint64 _entrySerial = 0;
};

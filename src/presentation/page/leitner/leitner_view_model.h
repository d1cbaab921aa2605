#pragma once

#include "core/models/leitner_review_type.h"
#include "presentation/base/view_model.h"
#include "presentation/page/leitner/leitner_data.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class DictionaryRepository;
class LeitnerRepository;

// One card of the Leitner screen's box row: boxes 1 to 5 and the learned box (6).
struct LeitnerBoxCard
{
    int step = 0;
    int wordCount = 0;
    int dueCount = 0;
    bool canReview = false;
    bool operator==(const LeitnerBoxCard &) const = default;
};

// The Leitner screen and its review page: the boxes with their counts, the
// word categories, and the review of a box's due words or of a category.
class LeitnerViewModel : public ViewModel<LeitnerData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
    // Box cards as {step, wordCount, dueCount, canReview}, boxes 1..5 then the learned box;
    // counted once per change of the words, not on each change of the record.
    Q_PROPERTY(QVariantList boxCards READ boxCardsVariant NOTIFY boxCardsChanged)
    // Category cards as {key, name, wordCount}, in store order.
    Q_PROPERTY(QVariantList categoryCards READ categoryCardsVariant NOTIFY categoryCardsChanged)
    // The review page's strip as {id, text}; computed once when the review starts.
    Q_PROPERTY(QVariantList reviewItems READ reviewItems NOTIFY reviewItemsChanged)
    // The entry on the review card in its JSON form, or null.
    Q_PROPERTY(QVariant reviewingEntry READ reviewingEntryVariant NOTIFY stateDataChanged)
    // The word under review as {entryId, entryTitle, step}, or null.
    Q_PROPERTY(QVariant reviewingWord READ reviewingWordVariant NOTIFY stateDataChanged)

public:
    using Clock = std::function<QDateTime()>;

    LeitnerViewModel(std::shared_ptr<LeitnerRepository> leitnerRepository,
                     std::shared_ptr<DictionaryRepository> dictionaryRepository, Clock now = {},
                     QObject *parent = nullptr);

    // Leitner screen.
    Q_INVOKABLE void init();
    Q_INVOKABLE void updateLeitnerWords();
    Q_INVOKABLE void updateSaveWordCategories();
    Q_INVOKABLE void selectLeitnerBox(int step);
    // Keys come from QML as numbers; one that names no box record is ignored.
    Q_INVOKABLE void selectWordCategory(const QVariant &key);
    // Completes with true when the category is stored (and the list read again).
    QFuture<bool> addSaveWordCategory(const QString &name);
    // Asks first; completes with true when the category is deleted, false when
    // the learner cancelled or the delete was refused (the list is kept then).
    QFuture<bool> deleteSavedWordCategory(qint64 key);
    Q_INVOKABLE void addCategory(const QString &name) { addSaveWordCategory(name); }
    Q_INVOKABLE void deleteCategory(const QVariant &key);

    // Review page: computes the strip for the mode and loads the first word.
    Q_INVOKABLE void startReview(int reviewType);
    QFuture<void> setReviwingLeitnerWord();
    QFuture<void> setReviewingCategoryWord();
    QFuture<void> setReviewDictionaryWord(qint64 entryId);
    Q_INVOKABLE void showEntry(qint64 entryId) { setReviewDictionaryWord(entryId); }
    // Loads the entry of the word under review again (after its load failed).
    Q_INVOKABLE void retryReviewingEntry();
    // Stores the answer before moving on; true when stored. An answer for a
    // word that is no longer under review, or while one is being stored, is ignored.
    QFuture<bool> onAnswerLeitnerWord(const std::shared_ptr<LeitnerWord> &word, bool known);
    Q_INVOKABLE void answer(bool known) { onAnswerLeitnerWord(value().reviewingLeitnerWord, known); }

    static QList<LeitnerBoxCard> boxCards(const QList<std::shared_ptr<LeitnerWord>> &words, const QDateTime &now);
    // The cards of the listed words, counted at the first read after the words changed.
    QList<LeitnerBoxCard> boxCards() const;
    QVariantList boxCardsVariant() const;
    // How many times the cards have been counted.
    int boxCardsCounted() const { return _boxCardsCounted; }
    QVariantList categoryCardsVariant() const { return _categoryCards; }
    QVariantList reviewItems() const { return _reviewItems; }
    QVariant reviewingEntryVariant() const;
    QVariant reviewingWordVariant() const;
    std::optional<LeitnerReviewType> reviewType() const { return _reviewType; }
    // The review page's title for a mode ("" for a value without a mode).
    Q_INVOKABLE QString reviewPageTitle(int reviewType) const
    {
        return LeitnerReviewTypes::isValue(reviewType)
                   ? LeitnerReviewTypes::pageTitle(LeitnerReviewTypes::getByValue(reviewType))
                   : QString();
    }

signals:
    void reviewItemsChanged();
    void boxCardsChanged();
    void categoryCardsChanged();

private:
    struct Update
    {
        std::optional<bool> isLoading;
        std::optional<QList<std::shared_ptr<SavedWordCategory>>> savedWordCategories;
        std::optional<QList<std::shared_ptr<LeitnerWord>>> leitnerWords;
        std::optional<int> reviewingLeitnerBoxStepNumber;
        std::optional<std::shared_ptr<LeitnerWord>> reviewingLeitnerWord;
        std::optional<DictionaryEntry> reviewingDictionaryEntry;
        std::optional<qint64> reviewingSavedWordsCategoryKey;
        bool isReviewingLeitnerWordNull = false;
        bool isReviewingDictionaryEntryNull = false;
    };
    void _updateState(const Update &update);
    void _pushReview(LeitnerReviewType type);
    // Marks the cards for counting again when the listed words are others than before, or
    // when `_boxCardsStale` says the moment has moved on.
    void _refreshBoxCards();
    void _countBoxCards() const;
    // The category cards again, told to the view only when they read otherwise than before.
    void _refreshCategoryCards();
    std::optional<qint64> _keyOf(const std::shared_ptr<LeitnerWord> &word);
    std::shared_ptr<SavedWordCategory> _reviewedCategory() const;

    std::shared_ptr<LeitnerRepository> _leitnerRepository;
    std::shared_ptr<DictionaryRepository> _dictionaryRepository;
    Clock _now;
    std::optional<LeitnerReviewType> _reviewType;
    QVariantList _reviewItems;
    // The cards are counted only when read: a review page, which shows none, never counts them.
    QList<std::shared_ptr<LeitnerWord>> _boxCardsWords;
    mutable QList<LeitnerBoxCard> _boxCards;
    mutable QVariantList _boxCardsVariant;
    mutable bool _boxCardsDirty = true;
    bool _boxCardsStale = false;
    mutable int _boxCardsCounted = 0;
    QVariantList _categoryCards;
    // Box keys of the listed words: a word's object loses its key once a
    // changed copy is stored in its place.
    QHash<const LeitnerWord *, qint64> _wordKeys;
    // Bumped by each entry load, so only the latest load's answer shows.
    quint64 _entrySerial = 0;
    bool _answering = false;
    // Words answered on this page: each counts once, however often its button is pressed.
    QSet<const LeitnerWord *> _answered;
};

/*
 * Reads the words and categories of the Leitner repository into one LeitnerData record, derives
 * the box and category cards from it, and runs a review on that same record. Changes to the record
 * go through _updateState, and stateDataChanged then refreshes the cards. Choosing a box or
 * category stores the choice first and then pushes the review page with a copy of the record;
 * startReview lists the items and loads the first entry. The entry loads share _entrySerial, so an
 * answer overtaken by a newer request is dropped. A word's answer is written to the repository
 * first, and the listed word changes after that succeeds.
 */
#include "leitner_view_model.h"

#include "core/navigation/app_router.h"
#include "core/util/dialog_helper.h"
#include "core/util/error_text.h"
#include "core/util/leitner_helper.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "core/util/variant_id.h"
#include "data/service/http/future_support.h"
#include "data/repository/dictionary_repository.h"
#include "data/repository/leitner_repository.h"
#include "presentation/base/global_provider.h"
#include "presentation/resource/strings.h"
#include "widget/video_play/lookup/player_english_subtitle_data.h"

#include <QDebug>
#include <QPointer>
#include <QPromise>

#include <algorithm>

namespace {

// Uses the player subtitle's converter, so QML gets an entry in the same shape there and here;
// without an entry the result is an invalid QVariant.
QVariant entryOrNull(const std::optional<DictionaryEntry> &entry)
{
    return entry ? QVariant(PlayerEnglishSubtitleData::entryVariant(*entry)) : QVariant();
}

void showError()
{
    SnackBarHelper::showErrorSnackbar(SnackBarHelper::text("error"));
}

} // namespace

// An empty `now` falls back to the system clock; a clock passed in decides both which words are
// due and the time stamped on an answered word.
LeitnerViewModel::LeitnerViewModel(std::shared_ptr<LeitnerRepository> leitnerRepository,
                                   std::shared_ptr<DictionaryRepository> dictionaryRepository, Clock now,
                                   QObject *parent)
    : ViewModel<LeitnerData>(LeitnerData{}, parent), _leitnerRepository(std::move(leitnerRepository)),
      _dictionaryRepository(std::move(dictionaryRepository)),
      _now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
    // Both slots compare before they signal, so a state change that touches neither list, such as
    // isLoading alone, rebinds no cards.
    connect(this, &ViewModelBase::stateDataChanged, this, &LeitnerViewModel::_refreshBoxCards);
    connect(this, &ViewModelBase::stateDataChanged, this, &LeitnerViewModel::_refreshCategoryCards);
}

// Decides whether the box cards need counting again, without counting them. The word handles are
// compared by identity, which can't reveal a step or date changed inside a word; _boxCardsStale
// forces the refresh for that case.
void LeitnerViewModel::_refreshBoxCards()
{
    const auto &words = value().leitnerWords;
    if (!_boxCardsStale && words.size() == _boxCardsWords.size()
        && std::equal(words.cbegin(), words.cend(), _boxCardsWords.cbegin()))
        return;
    // The members are settled before the signal, because a binding may read the cards from within
    // the emit and must find the new words marked as uncounted.
    _boxCardsStale = false;
    _boxCardsWords = words;
    _boxCardsDirty = true;
    emit boxCardsChanged();
}

// Counts on the first read after a refresh and serves later reads from the cache. The due counts
// therefore belong to the moment of that first read and don't move with the clock until the cards
// are marked dirty again.
void LeitnerViewModel::_countBoxCards() const
{
    if (!_boxCardsDirty)
        return;
    _boxCardsDirty = false;
    ++_boxCardsCounted;
    _boxCards = boxCards(_boxCardsWords, _now());
    _boxCardsVariant.clear();
    for (const LeitnerBoxCard &card : std::as_const(_boxCards))
        _boxCardsVariant.append(QVariantMap{{QStringLiteral("step"), card.step},
                                            {QStringLiteral("wordCount"), card.wordCount},
                                            {QStringLiteral("dueCount"), card.dueCount},
                                            {QStringLiteral("canReview"), card.canReview}});
}

QList<LeitnerBoxCard> LeitnerViewModel::boxCards() const
{
    _countBoxCards();
    return _boxCards;
}

QVariantList LeitnerViewModel::boxCardsVariant() const
{
    _countBoxCards();
    return _boxCardsVariant;
}

// A field left unset in `u` keeps its present value. Since unset means "keep", emptying the word
// or the entry needs a flag of its own.
void LeitnerViewModel::_updateState(const Update &u)
{
    LeitnerData next = value();
    next.isEmpty = false;
    if (u.isLoading)
        next.isLoading = *u.isLoading;
    if (u.savedWordCategories)
        next.savedWordCategories = *u.savedWordCategories;
    if (u.leitnerWords)
        next.leitnerWords = *u.leitnerWords;
    if (u.reviewingLeitnerBoxStepNumber)
        next.reviewingLeitnerBoxStepNumber = *u.reviewingLeitnerBoxStepNumber;
    if (u.reviewingLeitnerWord)
        next.reviewingLeitnerWord = *u.reviewingLeitnerWord;
    if (u.reviewingDictionaryEntry)
        next.reviewingDictionaryEntry = *u.reviewingDictionaryEntry;
    if (u.reviewingSavedWordsCategoryKey)
        next.reviewingSavedWordsCategoryKey = *u.reviewingSavedWordsCategoryKey;
    // The null flags come after the values, so a flag wins when one update carries both.
    if (u.isReviewingLeitnerWordNull)
        next.reviewingLeitnerWord.reset();
    if (u.isReviewingDictionaryEntryNull)
        next.reviewingDictionaryEntry.reset();
    setStateData(next);
}

// ---- Leitner screen ----

void LeitnerViewModel::init()
{
    updateSaveWordCategories();
    updateLeitnerWords();
}

void LeitnerViewModel::updateLeitnerWords()
{
    const auto words = _leitnerRepository->getLeitnerWords();
    qDebug().noquote() << "updateLeitnerWords " + QString::number(words.size());
    // Called for its side effect: it notes each word's key while the word is still in the box, so
    // an answer can find the key later.
    for (const auto &word : words)
        _keyOf(word);
    // Read again, the same words may have come due since they were counted.
    _boxCardsStale = true;
    _updateState({.leitnerWords = words});
    // When the same handles are read again the state compares equal and may signal nothing, so the
    // refresh is called directly. If the state did signal, the slot has already cleared the stale
    // flag and this call returns early.
    _refreshBoxCards();
    // What the box cards show, for a learner's report of a wrong count.
    QStringList counts, due;
    // Reading the cards here makes the count happen now, and the cards on screen then share these
    // cached numbers.
    for (const LeitnerBoxCard &card : boxCards()) {
        counts << QString::number(card.wordCount);
        due << QString::number(card.dueCount);
    }
    Log::i(QStringLiteral("leitner boxes : words ") + counts.join(QLatin1Char(',')) + QStringLiteral(" due ")
           + due.join(QLatin1Char(',')));
}

void LeitnerViewModel::updateSaveWordCategories()
{
    const auto categories = _leitnerRepository->getSavedWordCategories();
    qDebug().noquote() << "updateSaveWordCategories " + QString::number(categories.size());
    _updateState({.savedWordCategories = categories});
}

// The route carries the review type as the text of its code, and the record travels as a copy that
// still points at the same words and categories. The choice must be in the state before this is
// called.
void LeitnerViewModel::_pushReview(LeitnerReviewType type)
{
    GlobalProvider::appRouter()->pushNamed(QStringLiteral("leitner_review"),
                                        {{QStringLiteral("reviewType"), QString::number(enumCode(type))}},
                                        QVariant::fromValue(value()));
}

void LeitnerViewModel::selectLeitnerBox(int step)
{
    _updateState({.reviewingLeitnerBoxStepNumber = step});
    _pushReview(LeitnerReviewType::ReviewLitner);
}

// A key from QML that can't be read as a box key is ignored: neither the state nor the page
// changes.
void LeitnerViewModel::selectWordCategory(const QVariant &key)
{
    const auto k = variant_id::toBoxKey(key);
    if (!k)
        return;
    _updateState({.reviewingSavedWordsCategoryKey = *k});
    _pushReview(LeitnerReviewType::ReviewCategory);
}

// The returned future is dropped, since the list read again or the error snack bar already shows
// the outcome.
void LeitnerViewModel::deleteCategory(const QVariant &key)
{
    if (const auto k = variant_id::toBoxKey(key))
        deleteSavedWordCategory(*k);
}

QFuture<bool> LeitnerViewModel::addSaveWordCategory(const QString &name)
{
    qDebug().noquote() << "categoryName " + name;
    // The repository reports a failed write with its snack bar.
    return _leitnerRepository->addSavedWordCategory(name).then(this, [this](const Result<QString> &result) {
        if (!result.isSuccess)
            return false;
        // The list is read again before the future answers true, so whoever waits on it already
        // finds the new category in the state.
        updateSaveWordCategories();
        return true;
    });
}

// Asks first, then deletes. The future gives true after a stored delete, and false when the dialog
// is cancelled, the delete fails, or the view model is gone by the time of the confirmation. The
// promise sits behind a shared pointer because QPromise can't be copied while several callbacks
// need it.
QFuture<bool> LeitnerViewModel::deleteSavedWordCategory(qint64 key)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Shared by the cancel and confirm paths: the first outcome stands and later calls of `finish`
    // do nothing.
    auto answered = std::make_shared<bool>(false);
    auto finish = [promise, answered](bool deleted) {
        if (*answered)
            return;
        *answered = true;
        promise->addResult(deleted);
        promise->finish();
    };
    // The dialog can outlive this view model, so its confirm callback checks a guarded pointer
    // instead of capturing `this`.
    QPointer<LeitnerViewModel> self(this);
    DialogHelper::showConfirm(
        Strings::dialog_delete_message(), [finish] { finish(false); },
        [self, key, finish] {
            if (!self)
                return finish(false);
            qDebug().noquote() << "confirm delete";
            // Awaited: a refused delete keeps the category listed, as it stays on disk.
            vesk_future::thenOrElse<void>(
                vesk_future::guarded<void>([&] { return self->_leitnerRepository->deleteSavedWordCategory(key); }),
                self.data(),
                [self, finish] {
                    self->updateSaveWordCategories();
                    finish(true);
                },
                [finish](const std::exception_ptr &error) {
                    Log::e(QStringLiteral("deleteSavedWordCategory failed: ") + errorText(error));
                    showError();
                    finish(false);
                });
        },
        {.title = Strings::are_you_sure(), .confirmText = Strings::delete_(), .cancelText = Strings::cancel()});
    return promise->future();
}

// Builds six cards, the one for step n at index n - 1. At most one can be reviewed: the highest of
// steps 1 to 5 holding a due word. With due words in steps 2, 4 and 6, all three cards show a due
// count, but `top` ends at 4 and just cards[3] gets canReview.
QList<LeitnerBoxCard> LeitnerViewModel::boxCards(const QList<std::shared_ptr<LeitnerWord>> &words, const QDateTime &now)
{
    QList<LeitnerBoxCard> cards;
    for (int step = 1; step <= 6; ++step)
        cards.append(LeitnerBoxCard{step});
    int top = -1;
    const LeitnerHelper::DueTest due(now);
    for (const auto &word : words) {
        if (!word || word->step < 1 || word->step > 6)
            continue; // step 7 and beyond belong to no card
        LeitnerBoxCard &card = cards[word->step - 1];
        ++card.wordCount;
        if (due.isDue(word->dateEnterStep, int(word->step))) {
            ++card.dueCount;
            // Step 6 counts its due words but doesn't compete for the review.
            if (word->step <= 5)
                top = std::max(top, int(word->step));
        }
    }
    // `top` is still -1 when steps 1 to 5 hold nothing due, and then no card can be reviewed.
    if (top >= 1)
        cards[top - 1].canReview = true;
    return cards;
}

void LeitnerViewModel::_refreshCategoryCards()
{
    // Every change of the state (the words read again, a review's entry) passes here: the cards
    // of a learner's twenty categories are bound anew only when one of them reads otherwise.
    QVariantList cards;
    for (const auto &category : value().savedWordCategories) {
        // The key is what QML hands back to select or delete a category, so one without an integer
        // key gets no card.
        if (!category || !category->key().isInt())
            continue;
        cards.append(QVariantMap{{QStringLiteral("key"), category->key().toInt()},
                                 {QStringLiteral("name"), category->name},
                                 {QStringLiteral("wordCount"), int(category->words.size())}});
    }
    // Compares keys, names and word counts by value, so a category renamed or refilled in place is
    // noticed although its handle is the same.
    if (cards == _categoryCards)
        return;
    _categoryCards = std::move(cards);
    emit categoryCardsChanged();
}

// ---- Review page ----

std::optional<qint64> LeitnerViewModel::_keyOf(const std::shared_ptr<LeitnerWord> &word)
{
    if (!word)
        return std::nullopt;
    // While the word is in the box its own key counts, and it is remembered under the object's
    // address.
    if (word->isInBox() && word->key().isInt()) {
        const qint64 key = word->key().toInt();
        _wordKeys.insert(word.get(), key);
        return key;
    }
    // A word no longer in the box is looked up by that address. One never seen in the box has no
    // key, which onAnswerLeitnerWord reports as an error.
    const auto it = _wordKeys.constFind(word.get());
    return it == _wordKeys.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

// Looks the category up by key on each call instead of keeping a handle, so the result follows the
// current list and is null once the category has gone from it; callers must expect that.
std::shared_ptr<SavedWordCategory> LeitnerViewModel::_reviewedCategory() const
{
    for (const auto &category : value().savedWordCategories)
        if (category && category->key().isInt() && category->key().toInt() == value().reviewingSavedWordsCategoryKey)
            return category;
    return nullptr;
}

// Sets up the review page from the choice already in the state. An unknown type code leaves
// everything as it was.
void LeitnerViewModel::startReview(int reviewType)
{
    if (!LeitnerReviewTypes::isValue(reviewType))
        return;
    _reviewType = LeitnerReviewTypes::getByValue(reviewType);
    QVariantList items;
    auto item = [](qint64 id, const QString &text) {
        return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("text"), text}};
    };
    if (*_reviewType == LeitnerReviewType::ReviewLitner) {
        for (const auto &word : value().leitnerWords) {
            _keyOf(word);
            // Lists the whole box, due or not, while the word put under review must be due: a box
            // of five words with three due gives five items, and the review starts at the first
            // due one.
            if (word && word->step == value().reviewingLeitnerBoxStepNumber)
                items.append(item(word->entryId, word->entryTitle));
        }
    } else if (const auto category = _reviewedCategory()) {
        for (const SavedWord &word : category->words)
            items.append(item(word.entryId, word.entryTitle));
    }
    // Published before the load starts, so the page can list the items while the first entry is
    // still on its way.
    _reviewItems = items;
    emit reviewItemsChanged();
    if (*_reviewType == LeitnerReviewType::ReviewLitner)
        setReviwingLeitnerWord();
    else
        setReviewingCategoryWord();
}

// Puts the first due word of the chosen box, in list order, under review and loads its entry. It
// runs at the start of a review and again after each stored answer; a known word has by then moved
// up a step, so this search passes it over.
QFuture<void> LeitnerViewModel::setReviwingLeitnerWord()
{
    // Raising the serial outdates earlier loads. If request 4 is pending when request 5 starts,
    // the answer to 4 sees 4 != 5 and leaves the state alone, so isLoading stays true until 5
    // answers.
    const quint64 serial = ++_entrySerial;
    _updateState({.isLoading = true});
    const LeitnerHelper::DueTest due(_now());
    std::shared_ptr<LeitnerWord> word;
    for (const auto &candidate : value().leitnerWords) {
        if (candidate && candidate->step == value().reviewingLeitnerBoxStepNumber
            && due.isDue(candidate->dateEnterStep, int(candidate->step))) {
            word = candidate;
            break;
        }
    }
    qDebug().noquote() << "setReviwingLeitnerWord";
    // Nothing is due in this box, so word and entry are both cleared, which takes the last
    // answered word off the page.
    if (!word) {
        _updateState({.isLoading = false, .isReviewingLeitnerWordNull = true, .isReviewingDictionaryEntryNull = true});
        return QtFuture::makeReadyFuture();
    }
    return vesk_future::thenOrElse<void>(
        _dictionaryRepository->getEntry(word->entryId), this,
              [this, serial, word](const Result<DictionaryEntry> &result) {
                  if (serial != _entrySerial)
                      return;
                  qDebug().noquote() << "dictionaryEntry res " + QString(result.isSuccess ? "success" : "failed");
                  qDebug().noquote() << "dictionaryEntry " + (result.value ? result.value->toString() : QString());
                  // A failed load clears the card's entry rather than leaving the previous
                  // word's: the card then shows this word's own title with a retry.
                  if (result.isSuccess && result.value)
                      _updateState({.isLoading = false, .reviewingLeitnerWord = word,
                                    .reviewingDictionaryEntry = *result.value});
                  else
                      _updateState({.isLoading = false, .reviewingLeitnerWord = word,
                                    .isReviewingDictionaryEntryNull = true});
              },
        [this, serial, word](const std::exception_ptr &) {
            // An exception ends like a failed result: the word comes up for review without an
            // entry.
            if (serial == _entrySerial)
                _updateState({.isLoading = false, .reviewingLeitnerWord = word, .isReviewingDictionaryEntryNull = true});
        });
}

// Loads the entry of the category's first word. It leaves reviewingLeitnerWord alone, as a
// category review has no word to answer.
QFuture<void> LeitnerViewModel::setReviewingCategoryWord()
{
    const quint64 serial = ++_entrySerial;
    _updateState({.isLoading = true});
    const auto category = _reviewedCategory();
    // A category that is gone or empty clears the entry without a request, so no earlier entry
    // stays on the page.
    if (!category || category->words.isEmpty()) {
        _updateState({.isLoading = false, .isReviewingDictionaryEntryNull = true});
        return QtFuture::makeReadyFuture();
    }
    const SavedWord first = category->words.first();
    qDebug().noquote() << "savedCategory.words.first " + first.toString();
    return vesk_future::thenOrElse<void>(
        _dictionaryRepository->getEntry(first.entryId), this,
              [this, serial](const Result<DictionaryEntry> &result) {
                  if (serial != _entrySerial)
                      return;
                  qDebug().noquote() << "dictionaryEntry res " + QString(result.isSuccess ? "success" : "failed");
                  // Unlike the box review, a failed load here keeps whatever entry the state held.
                  if (result.isSuccess && result.value)
                      _updateState({.isLoading = false, .reviewingDictionaryEntry = *result.value});
                  else
                      _updateState({.isLoading = false});
              },
        [this, serial](const std::exception_ptr &) {
            if (serial == _entrySerial)
                _updateState({.isLoading = false});
        });
}

// Shows another entry during a review. The word under review isn't touched, so an answer given
// meanwhile still applies to that word and not to the entry on display.
QFuture<void> LeitnerViewModel::setReviewDictionaryWord(qint64 entryId)
{
    const quint64 serial = ++_entrySerial;
    _updateState({.isLoading = true});
    return vesk_future::thenOrElse<void>(
        _dictionaryRepository->getEntry(entryId), this,
              [this, serial](const Result<DictionaryEntry> &result) {
                  if (serial != _entrySerial)
                      return;
                  // A failed request keeps the entry shown before.
                  if (result.isSuccess && result.value)
                      _updateState({.isLoading = false, .reviewingDictionaryEntry = *result.value});
                  else
                      _updateState({.isLoading = false});
              },
        [this, serial](const std::exception_ptr &) {
            if (serial == _entrySerial)
                _updateState({.isLoading = false});
        });
}

// Loads the entry of the word under review if there is one; otherwise a category review asks for
// its first word again. With neither, nothing happens.
void LeitnerViewModel::retryReviewingEntry()
{
    if (const auto word = value().reviewingLeitnerWord)
        setReviewDictionaryWord(word->entryId);
    else if (_reviewType == LeitnerReviewType::ReviewCategory)
        setReviewingCategoryWord();
}

// Stores one answer and moves on to the next due word. The future gives true once the write has
// succeeded, and false when the press is refused, the word has no key or the write fails.
QFuture<bool> LeitnerViewModel::onAnswerLeitnerWord(const std::shared_ptr<LeitnerWord> &word, bool known)
{
    // One answer per word: a second press, or a press for a card already gone, changes nothing.
    if (!word || _answering || word != value().reviewingLeitnerWord || _answered.contains(word.get()))
        return QtFuture::makeReadyFuture(false);
    const auto key = _keyOf(word);
    if (!key) {
        Log::e(QStringLiteral("onAnswerLeitnerWord: the word is in no box"));
        showError();
        return QtFuture::makeReadyFuture(false);
    }
    // Set before the write begins, so further presses are refused until it ends; both the success
    // and the failure path must clear it, or no later answer would be accepted.
    _answering = true;
    ++_entrySerial; // a chip's entry still loading no longer applies
    // The listed word changes only once its changed copy is stored.
    LeitnerWord changed = *word;
    // A known word at step 3 goes to 4, an unknown one back to 1. A known word at step 6 reaches
    // 7, which no box card counts. Either way the waiting time starts anew from the present clock.
    changed.step = known ? word->step + 1 : 1;
    changed.dateEnterStep = _now();
    _updateState({.isLoading = true});
    return vesk_future::thenOrElse<bool>(
        vesk_future::guarded<void>([&] { return _leitnerRepository->updateLeitnerWord(*key, changed); }), this,
              [this, word, changed] {
                  Log::i(QStringLiteral("leitner answer stored : step ") + QString::number(changed.step));
                  // This is the same object the Leitner screen lists. Identity comparison doesn't
                  // notice the change, so the box cards keep their counts until updateLeitnerWords
                  // marks them stale.
                  word->step = changed.step;
                  word->dateEnterStep = changed.dateEnterStep;
                  _answered.insert(word.get());
                  // Cleared before the next word is published, so an answer to that word isn't
                  // refused.
                  _answering = false;
                  setReviwingLeitnerWord();
                  return true;
              },
        [this](const std::exception_ptr &error) {
            Log::e(QStringLiteral("onAnswerLeitnerWord failed: ") + errorText(error));
            showError();
            _answering = false;
            // The word stays under review with its card, unchanged.
            _updateState({.isLoading = false});
            return false;
        });
}

QVariant LeitnerViewModel::reviewingEntryVariant() const
{
    return entryOrNull(value().reviewingDictionaryEntry);
}

QVariant LeitnerViewModel::reviewingWordVariant() const
{
    const auto &word = value().reviewingLeitnerWord;
    if (!word)
        return QVariant();
    return QVariantMap{{QStringLiteral("entryId"), word->entryId},
                       {QStringLiteral("entryTitle"), word->entryTitle},
                       {QStringLiteral("step"), word->step}};
}

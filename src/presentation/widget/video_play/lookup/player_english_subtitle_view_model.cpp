/*
 * Runs the look-ups of a selection and publishes each step as a new state record. The offline
 * search comes first, and its text goes on to the online translation only when no entry is found;
 * a details request fetches one full entry by its id. Each request remembers the serial it started
 * with, and its answer is dropped once the counter has moved on. Saving words to the Leitner box
 * or to categories leaves the record alone.
 */
#include "widget/video_play/lookup/player_english_subtitle_view_model.h"

#include "core/util/error_text.h"
#include "core/util/json/json_value.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "core/util/variant_id.h"
#include "data/service/http/future_support.h"

#include <QDebug>
#include <QJsonValue>

// The methods accept a null translator or repository. A null dictionary acts as one that finds
// nothing, so a selection goes straight on to the translation.
PlayerEnglishSubtitleViewModel::PlayerEnglishSubtitleViewModel(std::shared_ptr<Translator> translator,
                                                               std::shared_ptr<DictionaryRepository> dictionaryRepository,
                                                               std::shared_ptr<LeitnerRepository> leitnerRepository,
                                                               QObject *parent)
    : ViewModel<PlayerEnglishSubtitleData>(PlayerEnglishSubtitleData{}, parent), _translator(std::move(translator)),
      _dictionaryRepository(std::move(dictionaryRepository)), _leitnerRepository(std::move(leitnerRepository))
{
}

// Merges the update into a copy of the current record and sets the copy as a whole. An unset
// optional keeps the old value.
void PlayerEnglishSubtitleViewModel::_updateState(const Update &u)
{
    PlayerEnglishSubtitleData next = value();
    next.isEmpty = !next.isLoading;
    if (u.dbDictionaryEntries)
        next.dbDictionaryEntries = *u.dbDictionaryEntries;
    // Unset means "keep" here, so clearing the entry needs its own flag. A given entry wins over
    // that flag.
    if (u.searchedDictionaryEntry)
        next.searchedDictionaryEntry = u.searchedDictionaryEntry;
    else if (u.setNullSearchedDictionaryEntry)
        next.searchedDictionaryEntry.reset();
    if (u.searchingInDictionary)
        next.searchingInDictionary = *u.searchingInDictionary;
    // A plain bool, not an optional: an update that omits it ends the remote search state, and
    // _updateState({}) relies on this.
    next.searchingInRemoteDictionary = u.searchingInRemoteDictionary;
    // The outer optional says whether to change the field, the inner one is the new value.
    if (u.translatedText)
        next.translatedText = *u.translatedText;
    if (u.translationError)
        next.translationError = *u.translationError;
    setStateData(next);
}

QFuture<void> PlayerEnglishSubtitleViewModel::searchWordInLiteDb(const QString &text)
{
    // An empty selection leaves the record and the serial untouched, so a search already under way
    // still delivers its answer.
    if (text.isEmpty()) {
        qDebug().noquote() << "searchWordInLiteDb res.isEmpty ";
        return QtFuture::makeReadyFuture();
    }
    // From here on, answers to earlier selections and to details requests made under them no
    // longer match.
    const quint64 serial = ++_selectionSerial;
    // Clears what the previous selection showed before the new answer is in. The update also ends
    // a running details request's searching state, which its dropped answer could no longer do.
    _updateState({.dbDictionaryEntries = QList<DictionaryEntry>{},
                  .searchingInDictionary = true,
                  .translatedText = std::optional<TranslatedTextViewModel>(TranslatedTextViewModel(QString())),
                  .translationError = QString()});
    // Answered at once while the dictionary's index is in use; before it is, the popup shows its
    // searching state until the index is ready.
    QFuture<QList<DictionaryEntry>> found = _dictionaryRepository ? _dictionaryRepository->findWord(text)
                                                                  : QtFuture::makeReadyFuture(QList<DictionaryEntry>{});
    // The continuation returns a future itself, because a miss goes on to the translation.
    // unwrap() joins the two, so the caller's future finishes only when the translation has ended
    // as well.
    return found
        .then(this,
              [this, text, serial](const QList<DictionaryEntry> &entries) {
                  if (serial != _selectionSerial)
                      return QtFuture::makeReadyFuture(); // a newer selection owns the popup
                  qDebug().noquote() << "searchWordInLiteDb res.isEmpty " << entries.isEmpty();
                  if (entries.isEmpty()) {
                      // The offline search has ended: the strip's own circle shows the wait.
                      _updateState({.searchingInDictionary = false});
                      // Passes the same serial on, since the translation still belongs to this
                      // selection.
                      return _translate(text, serial);
                  }
                  // The entries are set before the searching flag falls, so no listener sees a
                  // finished search without its entries.
                  _updateState({.dbDictionaryEntries = entries});
                  _updateState({.searchingInDictionary = false});
                  qDebug().noquote() << "translation text: " + text + QLatin1Char(' ');
                  return QtFuture::makeReadyFuture();
              })
        .unwrap();
}

QFuture<void> PlayerEnglishSubtitleViewModel::translate(const QString &text)
{
    // Counts as a selection of its own, so searches and translations still running become stale.
    return _translate(text, ++_selectionSerial);
}

QFuture<void> PlayerEnglishSubtitleViewModel::_translate(const QString &text, quint64 serial)
{
    // Publishes the source text alone and clears the old error; the answer later adds either the
    // translation or a new error.
    _updateState({.translatedText = std::optional<TranslatedTextViewModel>(TranslatedTextViewModel(text)),
                  .translationError = QString()});
    // No answer will come in these cases, so the source just published is replaced by an empty one
    // instead of being left waiting.
    if (text.isEmpty() || !_translator) {
        _updateState({.translatedText = std::optional<TranslatedTextViewModel>(TranslatedTextViewModel(QString()))});
        qDebug().noquote() << "translation text: " + text + QLatin1Char(' ');
        return QtFuture::makeReadyFuture();
    }
    auto onAnswer = [this, text, serial](const Result<Translation> &result) {
        if (serial != _selectionSerial)
            return; // a newer selection owns the strip
        // A success without a value is handled as a failure.
        if (result.isSuccess && result.value) {
            _updateState({.translatedText = std::optional<TranslatedTextViewModel>(
                              TranslatedTextViewModel(result.value->source, result.value->text, result.value->canned))});
        } else {
            // A failure without a message gets the general error text. The log takes at most 200
            // characters of it, the record the whole message.
            const QString message = result.message.value_or(SnackBarHelper::text("error"));
            Log::e(QStringLiteral("translation failed: ") + message.left(200));
            _updateState({.translationError = message});
        }
        qDebug().noquote() << "translation text: " + text + QLatin1Char(' ');
    };
    // The inner lambda captures text by reference, so it must run before this function returns.
    // onAnswer runs later and therefore holds its own copy.
    return vesk_future::thenOrElse<void>(
        vesk_future::guarded<Result<Translation>>(
            [&] { return _translator->translate(text, QStringLiteral("en"), QStringLiteral("fa")); }),
        this, onAnswer, [this, serial](const std::exception_ptr &error) {
            if (serial != _selectionSerial)
                return;
            // Rethrowing lets the stored exception be sorted by type. FutureCancelled is caught
            // ahead of std::exception, so a cancelled request shows the general text and not its
            // what().
            try {
                std::rethrow_exception(error);
            } catch (const vesk_future::FutureCancelled &) {
                _updateState({.translationError = SnackBarHelper::text("error")});
            } catch (const std::exception &e) {
                _updateState({.translationError = QString::fromUtf8(e.what())});
            } catch (...) {
                _updateState({.translationError = SnackBarHelper::text("error")});
            }
        });
}

QFuture<void> PlayerEnglishSubtitleViewModel::getDictionaryEntry(qint64 entryId)
{
    // The entry serial is raised but the selection serial only read, so a details request does not
    // make a running translation stale. For example, request 5 made under selection 3 is dropped
    // once the counters reach 6 or 4.
    const quint64 serial = ++_entrySerial;
    const quint64 selection = _selectionSerial;
    // The previous full entry is cleared now, so it is not shown while the new one loads, nor
    // after a failure.
    _updateState({.dbDictionaryEntries = QList<DictionaryEntry>{},
                  .searchingInRemoteDictionary = true,
                  .setNullSearchedDictionaryEntry = true});
    if (!_dictionaryRepository) {
        _updateState({});
        return QtFuture::makeReadyFuture();
    }
    // A newer details request, or a newer selection, makes this answer stale.
    auto current = [this, serial, selection] { return serial == _entrySerial && selection == _selectionSerial; };
    return vesk_future::thenOrElse<void>(
        _dictionaryRepository->getEntry(entryId), this,
              [this, current](const Result<DictionaryEntry> &result) {
                  if (!current())
                      return;
                  if (result.isSuccess && result.value) {
                      qDebug().noquote() << "getDictionaryEntry success text: " + result.value->text + QLatin1Char(' ');
                      _updateState({.searchedDictionaryEntry = *result.value});
                  } else {
                      qDebug().noquote() << "getDictionaryEntry failed  ";
                      // Only ends the searching state; the failure is logged and leaves the record
                      // without an entry.
                      _updateState({});
                  }
              },
        [this, current](const std::exception_ptr &) {
            qDebug().noquote() << "getDictionaryEntry failed  ";
            // A stale request must not touch the flag, which may by now belong to a newer one.
            if (current())
                _updateState({});
        });
}

QFuture<bool> PlayerEnglishSubtitleViewModel::addWordToLeitner(const DictionaryEntry &entry)
{
    // Without a repository the answer is false at once, and no snack bar is shown.
    if (!_leitnerRepository)
        return QtFuture::makeReadyFuture(false);
    // Success and failure both become a plain bool, so the caller has no exception to handle.
    return vesk_future::thenOrElse<bool>(
        vesk_future::guarded<void>([&] { return _leitnerRepository->addWordToLeitner(entry); }), this,
        [] { return true; },
        [](const std::exception_ptr &error) {
            Log::e(QStringLiteral("addWordToLeitner failed: ") + errorText(error));
            SnackBarHelper::showErrorSnackbar(SnackBarHelper::text("error"));
            return false;
        });
}

void PlayerEnglishSubtitleViewModel::addWordToSavedWords(const QList<qint64> &categoryKeys,
                                                         const DictionaryEntry &entry)
{
    if (!_leitnerRepository)
        return;
    // The returned future is dropped: success is silent, and a failure is reported by the handler
    // below.
    vesk_future::thenOrElse<void>(
        vesk_future::guarded<void>([&] { return _leitnerRepository->addWordToSavedWords(categoryKeys, entry); }),
        this, [] {},
        [](const std::exception_ptr &error) {
            Log::e(QStringLiteral("addWordToSavedWords failed: ") + errorText(error));
            SnackBarHelper::showErrorSnackbar(SnackBarHelper::text("error"));
        });
}

QList<std::shared_ptr<SavedWordCategory>> PlayerEnglishSubtitleViewModel::getSavedWordCategories()
{
    return _leitnerRepository ? _leitnerRepository->getSavedWordCategories()
                              : QList<std::shared_ptr<SavedWordCategory>>{};
}

std::optional<DictionaryEntry> PlayerEnglishSubtitleViewModel::entryFromVariant(const QVariantMap &entry)
{
    // A map that cannot be decoded is logged and becomes nullopt, so an exception does not reach
    // the QML-facing callers, which then save nothing.
    try {
        return DictionaryEntry::fromJson(JsonValue::fromQJson(QJsonValue::fromVariant(entry)));
    } catch (...) {
        Log::e(QStringLiteral("not an entry: ") + errorText(std::current_exception()));
        return std::nullopt;
    }
}

void PlayerEnglishSubtitleViewModel::addEntryToLeitner(const QVariantMap &entry)
{
    if (const auto decoded = entryFromVariant(entry))
        addWordToLeitner(*decoded);
}

void PlayerEnglishSubtitleViewModel::addEntryToSavedWords(const QVariantList &categoryKeys, const QVariantMap &entry)
{
    const auto decoded = entryFromVariant(entry);
    if (!decoded)
        return;
    // Keys that toBoxKey() cannot convert are skipped, and the save goes on with the rest, even if
    // none remain.
    QList<qint64> keys;
    for (const QVariant &key : categoryKeys)
        if (const auto k = variant_id::toBoxKey(key))
            keys.append(*k);
    addWordToSavedWords(keys, *decoded);
}

QVariantList PlayerEnglishSubtitleViewModel::savedWordCategories()
{
    QVariantList out;
    for (const auto &category : getSavedWordCategories()) {
        // Keys go to QML as integers and come back through addEntryToSavedWords(), so a category
        // with another kind of key is left out.
        if (!category || !category->key().isInt())
            continue;
        out.append(QVariantMap{{QStringLiteral("key"), category->key().toInt()},
                               {QStringLiteral("name"), category->name},
                               {QStringLiteral("rightToLeft"), category->name.isRightToLeft()}});
    }
    return out;
}

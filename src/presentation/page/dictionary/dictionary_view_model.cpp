/*
 * Looks words up for the dictionary screen and adds entries to the Leitner box or the saved words.
 * A search fills the suggestion rows and highlights one of them; pick turns a row's entry id into
 * a getWord call, whose answer goes into the DictionaryData record. Suggestions and highlight live
 * in members beside that record, with signals of their own. Searches and picks are numbered
 * separately, so a new search does not cancel a pick. The methods that take QML values decode them
 * first and start no request when the id or entry cannot be decoded.
 */
#include "dictionary_view_model.h"

#include "core/util/error_text.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "core/util/variant_id.h"
#include "data/repository/dictionary_repository.h"
#include "data/repository/leitner_repository.h"
#include "data/service/http/future_support.h"
#include "widget/video_play/lookup/player_english_subtitle_view_model.h"

#include <QDebug>

#include <algorithm>

namespace {
// Returns false so that a failure handler can log, inform the user and supply the method's bool
// result in one expression.
bool reportFailure(const char *what, const std::exception_ptr &error)
{
    Log::e(QString::fromLatin1(what) + QStringLiteral(" failed: ") + errorText(error));
    SnackBarHelper::showErrorSnackbar(SnackBarHelper::text("error"));
    return false;
}
} // namespace

DictionaryViewModel::DictionaryViewModel(std::shared_ptr<DictionaryRepository> dictionaryRepository,
                                         std::shared_ptr<LeitnerRepository> leitnerRepository, QObject *parent)
    : ViewModel<DictionaryData>(DictionaryData{}, parent), _dictionaryRepository(std::move(dictionaryRepository)),
      _leitnerRepository(std::move(leitnerRepository))
{
}

// An absent entry keeps the one already shown, so the panel is not blanked while a new word loads
// or when its lookup fails.
void DictionaryViewModel::_updateState(bool isLoading, const std::optional<DictionaryEntry> &dictionaryEntry)
{
    DictionaryData next = value();
    next.isLoading = isLoading;
    if (dictionaryEntry)
        next.dictionaryEntry = dictionaryEntry;
    setStateData(next);
}

// Passes the found list on unchanged; the continuation only logs its size.
QFuture<QList<DictionarySteam>> DictionaryViewModel::searchSteam(const QString &text)
{
    return _dictionaryRepository->searchSteam(text).then(this, [](const QList<DictionarySteam> &found) {
        qDebug().noquote() << "searchWord " + QString::number(found.size());
        return found;
    });
}

// Compares without regard to case or outer spaces. For rows "running" and "run", typing " Run "
// gives 1; with no match the first row, 0, is taken, and an empty list gives -1.
int DictionaryViewModel::chosenRow(const QVariantList &rows, const QString &typed)
{
    // The list keeps the box's order; the form the learner typed out in full is the one Return
    // should open, wherever it stands.
    const QString word = typed.trimmed();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).toMap().value(QStringLiteral("text")).toString().compare(word, Qt::CaseInsensitive) == 0)
            return i;
    return rows.isEmpty() ? -1 : 0;
}

void DictionaryViewModel::search(const QString &text)
{
    qDebug().noquote() << "suggestionsCallback " + text;
    // Until the answer comes the list shows its loading state (its text is not yet the field's);
    // an answer overtaken by a later search is dropped.
    const quint64 serial = ++_searchSerial;
    // The rows are stored before the highlight moves, so a handler of highlightedChanged that asks
    // for the highlighted suggestion reads the new list. suggestionsChanged comes last, when all
    // four values belong to the same search.
    const auto publish = [this, text](const QVariantList &rows, const QString &error) {
        _suggestions = rows;
        _suggestionsText = text;
        _suggestionsError = error;
        _setHighlighted(chosenRow(rows, text));
        emit suggestionsChanged();
    };
    QFuture<QList<DictionarySteam>> found;
    // The repository can throw before it returns a future. That is published like a failed answer,
    // and no serial check is needed because no later search can have started yet.
    try {
        found = searchSteam(text);
    } catch (...) {
        publish({}, errorText(std::current_exception()));
        return;
    }
    vesk_future::thenOrElse<void>(
        found, this,
              [this, serial, publish](const QList<DictionarySteam> &steams) {
                  if (serial != _searchSerial)
                      return;
                  // The "text" key is the one chosenRow compares with, so the two must be renamed
                  // together.
                  QVariantList rows;
                  for (const DictionarySteam &steam : steams)
                      rows.append(QVariantMap{{QStringLiteral("text"), steam.text},
                                              {QStringLiteral("entryId"), steam.entryIdValue()},
                                              {QStringLiteral("entryText"), steam.entryTextValue()}});
                  publish(rows, {});
              },
        [this, serial, publish](const std::exception_ptr &error) {
            if (serial == _searchSerial)
                publish({}, errorText(error));
        });
}

void DictionaryViewModel::_setHighlighted(int row)
{
    if (row == _highlighted)
        return;
    _highlighted = row;
    emit highlightedChanged();
}

// Stops at the ends instead of wrapping: with five rows, a step of 1 from row 4 stays at 4, and a
// step of -1 from row 0 stays at 0.
void DictionaryViewModel::moveHighlight(int step)
{
    // Without rows the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (_suggestions.isEmpty())
        return;
    _setHighlighted(std::clamp(_highlighted + step, 0, int(_suggestions.size()) - 1));
}

// Gives an empty map while nothing is highlighted (-1) or the index lies outside the rows, so
// callers need no check of their own.
QVariantMap DictionaryViewModel::highlightedSuggestion() const
{
    return _highlighted >= 0 && _highlighted < _suggestions.size() ? _suggestions.at(_highlighted).toMap()
                                                                   : QVariantMap();
}

QFuture<void> DictionaryViewModel::getWord(qint64 entryId)
{
    // Each pick supersedes the one before: a late answer for an earlier pick is
    // dropped, and the loading overlay ends with the latest pick's answer.
    const quint64 serial = ++_wordSerial;
    _updateState(true);
    qDebug().noquote() << "getWord " + QString::number(entryId);
    return vesk_future::thenOrElse<void>(
        _dictionaryRepository->getEntry(entryId), this,
              [this, serial](const Result<DictionaryEntry> &result) {
                  if (serial != _wordSerial)
                      return;
                  qDebug().noquote() << "dictionaryEntry " + (result.value ? result.value->toString() : QString());
                  // An unsuccessful result ends the loading but leaves the previous entry in the
                  // panel, even if it carried a value.
                  _updateState(false, result.isSuccess ? result.value : std::nullopt);
              },
        [this, serial](const std::exception_ptr &) {
            // An exception is handled the same way: loading ends and the shown entry stays.
            if (serial == _wordSerial)
                _updateState(false);
        });
}

void DictionaryViewModel::pick(const QVariant &entryId, const QString &text)
{
    qDebug().noquote() << "selected text " + text + QLatin1Char(' ') + entryId.toString();
    // The entry ids run to 0xFFFFFFFF and come back from QML as doubles past 2^31.
    if (const auto id = variant_id::toBoxKey(entryId))
        getWord(*id);
}

// The future's value tells the outcome: true once the repository has finished, false after
// reportFailure has logged and shown the error. Callers need not handle an exception from the
// repository's answer.
QFuture<bool> DictionaryViewModel::addWordToLeitner(const DictionaryEntry &entry)
{
    return vesk_future::thenOrElse<bool>(
        vesk_future::guarded<void>([&] { return _leitnerRepository->addWordToLeitner(entry); }), this,
        [] { return true; }, [](const std::exception_ptr &error) { return reportFailure("addWordToLeitner", error); });
}

QFuture<bool> DictionaryViewModel::addWordToSavedWords(const QList<qint64> &categoryKeys,
                                                      const DictionaryEntry &entry)
{
    // Built for the log line only; the repository receives the numeric keys.
    QStringList keys;
    for (qint64 key : categoryKeys)
        keys << QString::number(key);
    qDebug().noquote() << "savedWordCategoryKeys : [" + keys.join(QStringLiteral(", ")) + "]";
    return vesk_future::thenOrElse<bool>(
        vesk_future::guarded<void>([&] { return _leitnerRepository->addWordToSavedWords(categoryKeys, entry); }),
        this, [] { return true; },
        [](const std::exception_ptr &error) { return reportFailure("addWordToSavedWords", error); });
}

QList<std::shared_ptr<SavedWordCategory>> DictionaryViewModel::getSavedWordCategories()
{
    return _leitnerRepository->getSavedWordCategories();
}

// The result can be ignored here because a failure has already been shown to the user by
// reportFailure.
void DictionaryViewModel::addEntryToLeitner(const QVariantMap &entry)
{
    if (const auto decoded = PlayerEnglishSubtitleViewModel::entryFromVariant(entry))
        addWordToLeitner(*decoded);
}

void DictionaryViewModel::addEntryToSavedWords(const QVariantList &categoryKeys, const QVariantMap &entry)
{
    const auto decoded = PlayerEnglishSubtitleViewModel::entryFromVariant(entry);
    // Keys are decoded one by one and an unusable one is skipped, so two good keys out of three
    // still save the word in two categories.
    QList<qint64> keys;
    for (const QVariant &key : categoryKeys)
        if (const auto k = variant_id::toBoxKey(key))
            keys.append(*k);
    // No ticked category adds nothing.
    if (decoded && !keys.isEmpty())
        addWordToSavedWords(keys, *decoded);
}

QVariantList DictionaryViewModel::savedWordCategories()
{
    QVariantList out;
    for (const auto &category : getSavedWordCategories()) {
        // Null categories and those whose key is not an int are left out, since the key is handed
        // to QML as an int and comes back through addEntryToSavedWords.
        if (!category || !category->key().isInt())
            continue;
        // The direction is worked out from each name's own text, so names in left-to-right and
        // right-to-left scripts can stand in one list.
        out.append(QVariantMap{{QStringLiteral("key"), category->key().toInt()},
                               {QStringLiteral("name"), category->name},
                               {QStringLiteral("rightToLeft"), category->name.isRightToLeft()}});
    }
    return out;
}

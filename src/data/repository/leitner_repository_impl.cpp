/*
 * Keeps the learner's Leitner words and saved-word categories through two local database services.
 * Errors take one of three ways: the list reads report them and return an empty list, the void
 * operations hand them to the caller in the future, and addSavedWordCategory reports them and
 * returns a failed Result. Errors thrown before a write starts are caught too, so callers of the
 * asynchronous methods have one place to look.
 */
#include "data/repository/leitner_repository_impl.h"

#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "data/repository/repository_support.h"

#include <QPromise>

namespace {

void reportError(const std::exception_ptr &error)
{
    repository_support::report(error, repository_support::OnError::LogAndErrorSnackbar);
}

// Wraps an error that was thrown directly in a finished future, so the caller meets it in the same
// way as a write that fails later.
template<typename T>
QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> p;
    p.start();
    p.setException(error);
    p.finish();
    return p.future();
}

} // namespace

// An empty text lookup is replaced by SnackBarHelper::text, so _text can be called without a
// check.
LeitnerRepositoryImpl::LeitnerRepositoryImpl(std::shared_ptr<SavedWordCategoryDbService> savedWordCategoryDbService,
                                             std::shared_ptr<LeitnerWordDbService> leitnerWordDbService,
                                             TextLookup text, QObject *parent)
    : QObject(parent), _savedWordCategoryDbService(std::move(savedWordCategoryDbService)),
      _leitnerWordDbService(std::move(leitnerWordDbService)),
      _text(text ? std::move(text) : TextLookup(&SnackBarHelper::text))
{
}

// After an error the list is empty, just as for an empty box; the report is the one sign of the
// difference.
QList<std::shared_ptr<LeitnerWord>> LeitnerRepositoryImpl::getLeitnerWords()
{
    try {
        auto words = _leitnerWordDbService->getAll();
        // The count, not the records: a learner's year holds thousands.
        Log::i(QStringLiteral("getLeitnerWords ") + QString::number(words.size()));
        return words;
    } catch (...) {
        reportError(std::current_exception());
        return {};
    }
}

QList<std::shared_ptr<SavedWordCategory>> LeitnerRepositoryImpl::getSavedWordCategories()
{
    try {
        return _savedWordCategoryDbService->getAll();
    } catch (...) {
        reportError(std::current_exception());
        return {};
    }
}

QFuture<void> LeitnerRepositoryImpl::addDefaultSavedWordCategory()
{
    try {
        // Any stored category is enough to skip the insert, whatever its name, so calling this at
        // each start does not pile up defaults.
        if (!_savedWordCategoryDbService->getAll().isEmpty())
            return QtFuture::makeReadyFuture();
        return _savedWordCategoryDbService->insertAsync(
            SavedWordCategory(_text("no_category"), SavedWordCategory::kDefaultCategoryViewOrder));
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
}

QFuture<void> LeitnerRepositoryImpl::addWordToLeitner(const DictionaryEntry &entry)
{
    try {
        const LeitnerWord word = LeitnerWord::build(entry.text, entry.id, QDateTime::currentDateTime());
        // No context object: a repository let go before the write ends would cancel the chain,
        // and the caller's own continuations would meet a future with neither value nor error.
        return _leitnerWordDbService->insertAsync(word).then([word] {
            Log::i(QStringLiteral("addWordToLeitner ") + word.toString());
        });
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
}

// Adds the word to each listed category that exists and does not hold it yet. Unknown keys are
// skipped without an error. With keys 3, 7 and 9, where 7 is missing and 9 already has the entry,
// one write is made, for 3.
QFuture<void> LeitnerRepositoryImpl::addWordToSavedWords(const QList<qint64> &categoryKeys, const DictionaryEntry &entry)
{
    QList<QFuture<void>> writes;
    try {
        for (qint64 key : categoryKeys) {
            auto stored = _savedWordCategoryDbService->get(key);
            if (!stored)
                continue;
            // Words are compared by entry id and not by text, so two entries with the same
            // spelling can both be saved.
            const bool present = std::any_of(stored->words.begin(), stored->words.end(),
                                              [&](const SavedWord &w) { return w.entryId == entry.id; });
            if (present)
                continue;
            // The word is appended to a copy, so the record obtained from the service is not
            // changed here ahead of its write.
            SavedWordCategory changed = *stored;
            changed.words.append(SavedWord::build(entry.text, entry.id, QDateTime::currentDateTime()));
            writes.append(_savedWordCategoryDbService->insertOrUpdateAsync(key, changed));
        }
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
    if (writes.isEmpty())
        return QtFuture::makeReadyFuture();
    // Completes after all writes; the first failure is the result.
    return QtFuture::whenAll(writes.begin(), writes.end()).then([](QList<QFuture<void>> done) {
        // Goes through the writes in key order, not in the order they ended: if those for keys 3
        // and 7 both fail, the error of 3 is passed on.
        for (auto &f : done)
            f.waitForFinished(); // rethrows a failed write (all are finished already)
    });
}

QFuture<Result<QString>> LeitnerRepositoryImpl::addSavedWordCategory(const QString &name)
{
    try {
        // The continuation takes the future itself and not its value, so it runs after a failed
        // write too and can turn the error into a Result. The success value is an empty string,
        // not the new key.
        return _savedWordCategoryDbService
            ->insertAsync(SavedWordCategory(name, SavedWordCategory::kAddedCategoryViewOrder))
            .then(this, [](QFuture<void> written) {
                try {
                    written.waitForFinished();
                    return Result<QString>::succeeded(QString());
                } catch (...) {
                    reportError(std::current_exception());
                    return Result<QString>::caught();
                }
            });
    } catch (...) {
        reportError(std::current_exception());
        return QtFuture::makeReadyFuture(Result<QString>::caught());
    }
}

QFuture<void> LeitnerRepositoryImpl::deleteSavedWordCategory(qint64 key)
{
    try {
        return _savedWordCategoryDbService->removeAsync(key);
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
}

QFuture<void> LeitnerRepositoryImpl::updateLeitnerWord(qint64 key, const LeitnerWord &word)
{
    try {
        return _leitnerWordDbService->insertOrUpdateAsync(key, word);
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
}

#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/leitner_word.h"
#include "core/models/result.h"
#include "core/models/saved_word_category.h"

#include <QFuture>
#include <QList>

#include <memory>

class LeitnerRepository
{
public:
    virtual ~LeitnerRepository() = default;

    // Stored records by handle, in key order; empty on error.
    virtual QList<std::shared_ptr<LeitnerWord>> getLeitnerWords() = 0;
    virtual QList<std::shared_ptr<SavedWordCategory>> getSavedWordCategories() = 0;
    virtual QFuture<void> addDefaultSavedWordCategory() = 0;
    virtual QFuture<void> addWordToLeitner(const DictionaryEntry &entry) = 0;
    // Completes when every changed category is written; fails when a write fails.
    virtual QFuture<void> addWordToSavedWords(const QList<qint64> &categoryKeys, const DictionaryEntry &entry) = 0;
    virtual QFuture<Result<QString>> addSavedWordCategory(const QString &name) = 0;
    virtual QFuture<void> deleteSavedWordCategory(qint64 key) = 0;
    // Puts the word under its key in the Leitner box; completes when written, fails when the write fails.
    virtual QFuture<void> updateLeitnerWord(qint64 key, const LeitnerWord &word) = 0;
};

/*
 * Declares the repository that joins two local stores, one for Leitner words and one for
 * saved-word categories, behind the LeitnerRepository interface. The two lists are returned
 * directly, while the calls that change something hand back a future, so their work may still be
 * under way when they return.
 */
#pragma once

#include "data/datasource/local/leitner_word_db_service.h"
#include "data/datasource/local/saved_word_category_db_service.h"
#include "data/repository/leitner_repository.h"

#include <QObject>

#include <functional>

class LeitnerRepositoryImpl : public QObject, public LeitnerRepository
{
    Q_OBJECT

public:
    // Texts of string keys in the current locale (the default category's name).
    using TextLookup = std::function<QString(const char *key)>;

    // The default TextLookup is empty, and calling an empty std::function throws
    // std::bad_function_call, so _text has to be tested before use.
    LeitnerRepositoryImpl(std::shared_ptr<SavedWordCategoryDbService> savedWordCategoryDbService,
                          std::shared_ptr<LeitnerWordDbService> leitnerWordDbService, TextLookup text = {},
                          QObject *parent = nullptr);

    QList<std::shared_ptr<LeitnerWord>> getLeitnerWords() override;
    QList<std::shared_ptr<SavedWordCategory>> getSavedWordCategories() override;
    QFuture<void> addDefaultSavedWordCategory() override;
    QFuture<void> addWordToLeitner(const DictionaryEntry &entry) override;
    QFuture<void> addWordToSavedWords(const QList<qint64> &categoryKeys, const DictionaryEntry &entry) override;
    QFuture<Result<QString>> addSavedWordCategory(const QString &name) override;
    QFuture<void> deleteSavedWordCategory(qint64 key) override;
    QFuture<void> updateLeitnerWord(qint64 key, const LeitnerWord &word) override;

private:
    std::shared_ptr<SavedWordCategoryDbService> _savedWordCategoryDbService;
    std::shared_ptr<LeitnerWordDbService> _leitnerWordDbService;
    TextLookup _text;
};

/*
 * Declares the dictionary repository, which fetches full entries from the server and answers
 * searches from the local box that initLiteDb fills.
 */
#pragma once

#include "data/datasource/local/entries_db_service.h"
#include "data/datasource/local/local_db_settings.h"
#include "data/datasource/remote/api_remote_data_sources.h"
#include "data/repository/dictionary_repository.h"

#include <QObject>

#include <memory>

class DictionaryRepositoryImpl : public QObject, public DictionaryRepository
{
    Q_OBJECT

public:
    DictionaryRepositoryImpl(std::shared_ptr<DictionaryRemoteDataSource> dictionaryRemoteDataSource,
                             std::shared_ptr<EntriesDbService> entriesDbService, LocalDbSettings settings,
                             QObject *parent = nullptr);

    QFuture<Result<DictionaryEntry>> getEntry(qint64 id) override;
    QFuture<QList<DictionaryEntry>> findWord(const QString &text) override;
    QFuture<QList<DictionarySteam>> searchSteam(const QString &text) override;
    // Reading the asset takes the progress to 80 and the write to at most 99: with 5 of 10 batches
    // written it shows 80 + 19 * 5 / 10 = 89. The value 100 comes after the write has succeeded.
    QFuture<Result<Empty>> initLiteDb() override;
    qsizetype liteDbEntryCount() const override;
    QFuture<qsizetype> liteDbAssetEntryCount() override;
    QFuture<void> liteDbOpened() const override;

signals:
    // Import progress, 0 to 100, on the repository's thread.
    void liteDbProgress(int percent);

private:
    // When null, getEntry gives a failure instead of calling it.
    std::shared_ptr<DictionaryRemoteDataSource> _dictionaryRemoteDataSource;
    std::shared_ptr<EntriesDbService> _entriesDbService;
    LocalDbSettings _settings;
};

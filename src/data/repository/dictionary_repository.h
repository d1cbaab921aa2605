#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/result.h"

#include <QFuture>
#include <QList>

class DictionaryRepository
{
public:
    virtual ~DictionaryRepository() = default;

    // The full entry from the server.
    virtual QFuture<Result<DictionaryEntry>> getEntry(qint64 id) = 0;
    // Offline entries with a word form equal to the (cleaned) text, ignoring case. At once while
    // the dictionary's index is in use, else once it is ready; an error gives an empty list.
    virtual QFuture<QList<DictionaryEntry>> findWord(const QString &text) = 0;
    // Offline word forms beginning with the (cleaned) text, as findWord answers.
    virtual QFuture<QList<DictionarySteam>> searchSteam(const QString &text) = 0;
    // Imports the offline dictionary asset into the box of entries. The future
    // reports progress from 0 to 100 while the import runs off the UI thread.
    virtual QFuture<Result<Empty>> initLiteDb() = 0;
    // How many entries the box of entries holds (0 when it cannot say). Synchronous and cheap.
    virtual qsizetype liteDbEntryCount() const = 0;
    // How many entries an import of the asset stores (each id once), read off the UI thread;
    // fails as the import would.
    virtual QFuture<qsizetype> liteDbAssetEntryCount() = 0;
    // Finishes when the box of entries is open (the window does not wait for it), with
    // the box's error when it could not be opened. The other offline calls need it open.
    virtual QFuture<void> liteDbOpened() const { return QtFuture::makeReadyFuture(); }
};

#pragma once

#include "core/models/dictionary_entry.h"
#include "data/datasource/local/base_db_service.h"
#include "data/datasource/local/dictionary_search_index.h"

#include <QFuture>

#include <atomic>
#include <mutex>

class EntriesDbService : public BaseDbService<int, DictionaryEntry>
{
public:
    // Entries with a word form equal to the cleaned word, ignoring case, in key order.
    virtual QList<DictionaryEntry> searchWord(const QString &word) const = 0;
    // At most 20 word forms that begin with the cleaned word (case-sensitive), each
    // marked with its entry, from the first 20 matching entries in key order.
    virtual QList<DictionarySteam> searchSteam(const QString &word) const = 0;
};

// The table of dictionary entries. The searches answer from an index built off
// the UI thread when the table is made and after each write through it; until the
// index is ready they walk the entries, with the same answers.
class EntriesDbServiceImpl : public BaseDbServiceImpl<int, DictionaryEntry, EntriesDbService>
{
public:
    explicit EntriesDbServiceImpl(std::shared_ptr<Box<DictionaryEntry>> box);
    ~EntriesDbServiceImpl() override;

    QList<DictionaryEntry> searchWord(const QString &word) const override;
    QList<DictionarySteam> searchSteam(const QString &word) const override;

    QFuture<void> insertAsync(const DictionaryEntry &value) override;
    QFuture<void> insertOrUpdateAsync(const std::optional<int> &key, const DictionaryEntry &value) override;
    QFuture<void> insertOrUpdateListAsync(const QList<std::pair<int, Handle>> &values) override;
    QFuture<void> removeAsync(const int &key) override;

    // The walks the searches stand for, over every entry of the box.
    QList<DictionaryEntry> walkSearchWord(const QString &word) const;
    QList<DictionarySteam> walkSearchSteam(const QString &word) const;

    // Completes when the index of the box's current content is in use (or cannot be built).
    QFuture<void> indexReady() const;
    bool isIndexed() const;

private:
    struct IndexState;

    QList<DictionarySteam> _steamsOf(const std::vector<int> &keys, const QString &cleaned) const;
    QFuture<void> _afterWrite(QFuture<void> write);
    static void _rebuildIndex(std::shared_ptr<IndexState> state, std::shared_ptr<Box<DictionaryEntry>> box);

    std::shared_ptr<IndexState> _state;
};

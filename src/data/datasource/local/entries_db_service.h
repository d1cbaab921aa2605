#pragma once

#include "core/models/dictionary_entry.h"
#include "data/datasource/local/base_db_service.h"
#include "data/datasource/local/dictionary_search_index.h"

#include <QFuture>
#include <QPromise>

#include <atomic>
#include <mutex>

// Keyed by the entries' own ids (64-bit in the record; the box holds keys up to 0xFFFFFFFF).
class EntriesDbService : public BaseDbService<qint64, DictionaryEntry>
{
public:
    // The searches answer from the table's index. While it is in use they answer at once, on the
    // calling thread; before it is ready (the box still opening, its index being built, a write
    // being indexed) they answer once it is, off the calling thread, with the same answer: the UI
    // thread never walks the entries.
    // Entries with a word form equal to the cleaned word, ignoring case, in key order.
    virtual QFuture<QList<DictionaryEntry>> searchWord(const QString &word) const = 0;
    // At most 20 word forms that begin with the cleaned word (case-sensitive), each
    // marked with its entry, from the first 20 matching entries in key order.
    virtual QFuture<QList<DictionarySteam>> searchSteam(const QString &word) const = 0;
    // Finishes when the table's box is open, with the box's error when it could not be opened.
    // Until then every other call raises an error.
    virtual QFuture<void> opened() const { return QtFuture::makeReadyFuture(); }
};

// The table of dictionary entries. The searches answer from an index built off
// the UI thread when the table is made and after each write through it.
//
// insertOrUpdateListAsync may be called from a worker thread (the import does):
// the store encodes a write on the calling thread. It writes in batches, so the
// next batch is encoded while the store writes the previous one; the future's
// progress counts written batches. A failed batch fails the future, and the
// batches already written stay (a later import puts every entry again).
class EntriesDbServiceImpl : public BaseDbServiceImpl<qint64, DictionaryEntry, EntriesDbService>
{
public:
    // Entries per batch of a list write.
    static constexpr qsizetype kWriteBatch = 4096;

    explicit EntriesDbServiceImpl(std::shared_ptr<Box<DictionaryEntry>> box);
    // Over a box still being opened: the table takes it, and indexes it, once it is open.
    explicit EntriesDbServiceImpl(QFuture<std::shared_ptr<Box<DictionaryEntry>>> opening);
    ~EntriesDbServiceImpl() override;

    QFuture<QList<DictionaryEntry>> searchWord(const QString &word) const override;
    QFuture<QList<DictionarySteam>> searchSteam(const QString &word) const override;

    QFuture<void> insertAsync(const DictionaryEntry &value) override;
    QFuture<void> insertOrUpdateAsync(const std::optional<qint64> &key, const DictionaryEntry &value) override;
    QFuture<void> insertOrUpdateListAsync(const QList<std::pair<qint64, Handle>> &values) override;
    QFuture<void> removeAsync(const qint64 &key) override;

    QFuture<void> opened() const override;
    std::shared_ptr<Box<DictionaryEntry>> openedBox() const override;

    // The walks the searches stand for, over every entry of the box.
    QList<DictionaryEntry> walkSearchWord(const QString &word) const;
    QList<DictionarySteam> walkSearchSteam(const QString &word) const;

    // Completes when the index of the box's current content is in use (or cannot be built).
    QFuture<void> indexReady() const;
    bool isIndexed() const;

private:
    struct IndexState;

    // `answer` given the index in use, at once when there is one; otherwise once the index is
    // ready, on the thread that readied it, or with none (it could not be built) on a worker, where
    // the answer walks. The box's errors (closed, failed to open) fail the future.
    template <class T>
    QFuture<T> _whenIndexed(std::function<T(const DictionarySearchIndex *, const Box<DictionaryEntry> &)> answer) const;
    using IndexFuture = QFuture<std::shared_ptr<const DictionarySearchIndex>>;
    QFuture<void> _afterWrite(const std::function<QFuture<void>()> &write);
    // Drops the index for a write; the generation it returns is handed to _endWrite.
    quint64 _beginWrite();
    // Takes the write's only continuation and returns a future of its own that
    // finishes, with the write's outcome, once the index has been seen to. A
    // future keeps one continuation, so the caller's never displaces this one.
    // `prebuilt`, when given, is the index of the box's content after a successful
    // write; `out`, when given, is the promise to finish (it may carry progress).
    QFuture<void> _endWrite(QFuture<void> write, quint64 generation, std::optional<IndexFuture> prebuilt = std::nullopt,
                            std::shared_ptr<QPromise<void>> out = nullptr);
    static void _install(const std::shared_ptr<IndexState> &state, quint64 generation,
                         std::shared_ptr<const DictionarySearchIndex> index);
    static void _rebuildIndex(std::shared_ptr<IndexState> state, std::shared_ptr<Box<DictionaryEntry>> box);

    std::shared_ptr<IndexState> _state;
};

/*
 * Keeps the dictionary entries in their box and answers searches from an in-memory index that
 * follows the box. A write made here drops the index through _beginWrite and, when the last
 * pending write ends in _endWrite, a fresh one from a worker thread is put in use by _install. A
 * search that finds no index waits in a queue that _install releases, or walks the box when no
 * index could be built. A generation number ties a build to its content, so an outdated result is
 * thrown away. Searches, builds and write continuations share one IndexState under its mutex.
 */
#include "data/datasource/local/entries_db_service.h"

#include "core/util/log.h"

#include "core/models/adapters/dictionary_entry_adapter.h"
#include "core/util/dictionary_helper.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Held through a shared_ptr by the table and by its background work, so a build or a write still
// running when the table is destroyed has its state to finish with.
struct EntriesDbServiceImpl::IndexState
{
    std::mutex mutex;
    std::shared_ptr<Box<DictionaryEntry>> box; // once open
    std::exception_ptr openError; // when it could not be opened
    std::vector<std::shared_ptr<QPromise<void>>> openWaiting;
    std::shared_ptr<const DictionarySearchIndex> index; // of the content at `generation`, or none
    bool settled = false; // the index of the current content is in use, or could not be built
    // Raised by _beginWrite and by _rebuildIndex. A build carries the value it started with, and
    // _install drops it when the two differ.
    quint64 generation = 0;
    int pendingWrites = 0;
    std::vector<std::shared_ptr<QPromise<void>>> waiting;
};

EntriesDbServiceImpl::EntriesDbServiceImpl(std::shared_ptr<Box<DictionaryEntry>> box)
    : _state(std::make_shared<IndexState>())
{
    _state->box = std::move(box);
    _rebuildIndex(_state, _state->box);
}

EntriesDbServiceImpl::EntriesDbServiceImpl(QFuture<std::shared_ptr<Box<DictionaryEntry>>> opening)
    : _state(std::make_shared<IndexState>())
{
    auto state = _state;
    opening.then(QtFuture::Launch::Sync, [state](QFuture<std::shared_ptr<Box<DictionaryEntry>>> done) {
        std::shared_ptr<Box<DictionaryEntry>> box;
        std::exception_ptr error;
        try {
            box = done.result();
            if (!box)
                throw KestoError(QStringLiteral("The dictionary box was not opened."));
        } catch (...) {
            error = std::current_exception();
        }
        std::vector<std::shared_ptr<QPromise<void>>> waiting;
        quint64 generation;
        {
            // Outcome and queue change under one lock: opened() either sees the outcome or has its
            // promise in the list taken here, and none is left waiting.
            std::lock_guard lock(state->mutex);
            state->box = box;
            state->openError = error;
            waiting.swap(state->openWaiting);
            // No write can have begun, as openedBox refuses until now, so after a failed opening
            // _install finds this same generation.
            generation = state->generation;
        }
        if (box)
            _rebuildIndex(state, box);
        else
            _install(state, generation, nullptr); // no index will come: its waiters are released
        for (auto &p : waiting) {
            if (error)
                p->setException(error);
            p->finish();
        }
    });
}

// An outcome already known gives a finished future, with the error if there was one; otherwise the
// promise joins the queue that the opening's continuation empties.
QFuture<void> EntriesDbServiceImpl::opened() const
{
    std::lock_guard lock(_state->mutex);
    if (_state->box || _state->openError)
        return _state->openError ? QtFuture::makeExceptionalFuture(_state->openError) : QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _state->openWaiting.push_back(promise);
    return promise->future();
}

// Does not wait: a box that failed to open rethrows its own error, and one still opening raises
// KestoError, so await opened() first.
std::shared_ptr<Box<DictionaryEntry>> EntriesDbServiceImpl::openedBox() const
{
    std::lock_guard lock(_state->mutex);
    if (_state->box)
        return _state->box;
    if (_state->openError)
        std::rethrow_exception(_state->openError);
    throw KestoError(QStringLiteral("The dictionary box is still being opened."));
}

EntriesDbServiceImpl::~EntriesDbServiceImpl() = default;

namespace {

void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Entries whose word forms one thread gathers at a time, when the index is built from the box.
constexpr size_t kIndexRun = 1024;

bool hasFormIgnoringCase(const DictionaryEntry &entry, const QString &lowerWord)
{
    for (const auto &s : entry.steams)
        if (s.text.toLower() == lowerWord)
            return true;
    return false;
}

bool hasFormStartingWith(const DictionaryEntry &entry, const QString &prefix)
{
    for (const auto &s : entry.steams)
        if (s.text.startsWith(prefix))
            return true;
    return false;
}

} // namespace

namespace {

using EntryBox = Box<DictionaryEntry>;

QList<DictionaryEntry> walkWord(const EntryBox &box, const QString &cleaned)
{
    const QString lower = cleaned.toLower();
    QList<DictionaryEntry> out;
    for (const auto &entry : box.values())
        if (entry && hasFormIgnoringCase(*entry, lower))
            out.append(*entry);
    return out;
}

// The index gives distinct keys in ascending order, which sets the order of the result. A key
// whose entry has left the box since the index was taken is passed over.
QList<DictionaryEntry> entriesOf(const EntryBox &box, const DictionarySearchIndex &index, const QString &cleaned)
{
    QList<DictionaryEntry> out;
    for (const qint64 key : index.wordKeys(cleaned.toLower()))
        if (auto entry = box.get(KestoKey(key)))
            out.append(*entry);
    return out;
}

// Twenty keys are enough for twenty forms, since a listed entry has at least one matching form. If
// the first entry has 3 matches and the following ones 1 each, the list is full after 18 entries:
// 3 + 17 = 20.
QList<DictionarySteam> steamsOf(const EntryBox &box, const std::vector<DictionarySearchIndex::EntryKey> &keys,
                                const QString &cleaned)
{
    // The forms are marked on copies: the box's records are shared with its
    // writer thread and are not changed in place.
    QList<DictionarySteam> out;
    for (const qint64 key : keys) {
        auto entry = box.get(KestoKey(key));
        if (!entry)
            continue;
        for (const auto &s : entry->steams) {
            if (!s.text.startsWith(cleaned))
                continue;
            DictionarySteam marked = s;
            marked.entryId = entry->id;
            marked.entryText = entry->text;
            out.append(std::move(marked));
            if (out.size() == DictionarySearchIndex::kSteamLimit)
                return out;
        }
    }
    return out;
}

// Stands in for the prefix index: collects the first 20 matching keys in the order box.keys()
// gives them, then leaves the marking and the limit on forms to steamsOf.
QList<DictionarySteam> walkSteam(const EntryBox &box, const QString &cleaned)
{
    std::vector<DictionarySearchIndex::EntryKey> keys;
    const QList<KestoKey> all = box.keys();
    for (const auto &key : all) {
        auto entry = box.get(key);
        if (entry && hasFormStartingWith(*entry, cleaned)) {
            keys.push_back(DictionarySearchIndex::EntryKey(key.toInt()));
            if (keys.size() == size_t(DictionarySearchIndex::kSteamLimit))
                break;
        }
    }
    return steamsOf(box, keys, cleaned);
}

} // namespace

// Chooses among three ways: an index in use answers on the calling thread; a settled state without
// one, or a failed opening, goes to a worker; otherwise the search queues until _install.
template <class T>
QFuture<T> EntriesDbServiceImpl::_whenIndexed(std::function<T(const DictionarySearchIndex *, const EntryBox &)> answer) const
{
    // Captures the shared state only: a table dropped while its search waits leaves the search whole.
    auto state = _state;
    // Its own references keep index and box alive through the answer, even if a write resets the
    // state's index meanwhile.
    const auto answerNow = [state, answer](const std::shared_ptr<const DictionarySearchIndex> &index) {
        std::shared_ptr<EntryBox> box;
        {
            std::lock_guard lock(state->mutex);
            if (state->openError)
                std::rethrow_exception(state->openError);
            box = state->box;
        }
        if (!box)
            throw KestoError(QStringLiteral("The dictionary box is still being opened."));
        box->checkOpen();
        return answer(index.get(), *box);
    };
    std::unique_lock lock(state->mutex);
    if (auto index = state->index) {
        // answerNow locks this mutex itself, and one thread may not lock a std::mutex twice.
        lock.unlock();
        try {
            return QtFuture::makeReadyFuture(answerNow(index));
        } catch (...) {
            return QtFuture::makeExceptionalFuture<T>(std::current_exception());
        }
    }
    if (state->settled || state->openError) {
        lock.unlock();
        return QtConcurrent::run([answerNow] { return answerNow(nullptr); });
    }
    auto indexed = std::make_shared<QPromise<void>>();
    indexed->start();
    // Queued under the same lock that showed no index, so an _install cannot slip in between and
    // miss this promise.
    state->waiting.push_back(indexed);
    lock.unlock();
    return indexed->future().then(QtFuture::Launch::Sync, [state, answerNow] {
        std::shared_ptr<const DictionarySearchIndex> index;
        {
            std::lock_guard lock(state->mutex);
            // Read afresh, as the promise carries no index. A write that began after the install
            // leaves it null, and the answer then walks the box.
            index = state->index;
        }
        return answerNow(index);
    });
}

QFuture<QList<DictionaryEntry>> EntriesDbServiceImpl::searchWord(const QString &word) const
{
    const QString cleaned = DictionaryHelper::getCorrectWord(word);
    return _whenIndexed<QList<DictionaryEntry>>([cleaned](const DictionarySearchIndex *index, const EntryBox &box) {
        return index ? entriesOf(box, *index, cleaned) : walkWord(box, cleaned);
    });
}

QFuture<QList<DictionarySteam>> EntriesDbServiceImpl::searchSteam(const QString &word) const
{
    const QString cleaned = DictionaryHelper::getCorrectWord(word);
    return _whenIndexed<QList<DictionarySteam>>([cleaned](const DictionarySearchIndex *index, const EntryBox &box) {
        return index ? steamsOf(box, index->steamEntryKeys(cleaned), cleaned) : walkSteam(box, cleaned);
    });
}

QList<DictionaryEntry> EntriesDbServiceImpl::walkSearchWord(const QString &word) const
{
    return walkWord(*openedBox(), DictionaryHelper::getCorrectWord(word));
}

QList<DictionarySteam> EntriesDbServiceImpl::walkSearchSteam(const QString &word) const
{
    return walkSteam(*openedBox(), DictionaryHelper::getCorrectWord(word));
}

QFuture<void> EntriesDbServiceImpl::insertAsync(const DictionaryEntry &value)
{
    return _afterWrite([&] { return BaseDbServiceImpl::insertAsync(value); });
}

QFuture<void> EntriesDbServiceImpl::insertOrUpdateAsync(const std::optional<qint64> &key, const DictionaryEntry &value)
{
    // Without a key the base adds through insertAsync, which is ours and already
    // counts the write.
    if (!key)
        return insertAsync(value);
    return _afterWrite([&] { return BaseDbServiceImpl::insertOrUpdateAsync(key, value); });
}

// Writes in batches of kWriteBatch and gives one future for all of them. The box is fetched before
// _beginWrite, so a box not open throws with nothing changed.
QFuture<void> EntriesDbServiceImpl::insertOrUpdateListAsync(const QList<std::pair<qint64, Handle>> &values)
{
    // Into an empty box the values are all it will hold: their index is built
    // from them now, beside the write, instead of from the box afterwards.
    std::optional<IndexFuture> prebuilt;
    const auto box = openedBox();
    if (!values.isEmpty() && box->isEmpty()) {
        std::vector<DictionarySearchIndex::Source> sources;
        sources.reserve(size_t(values.size()));
        for (const auto &[key, entry] : values) {
            if (!entry)
                continue;
            DictionarySearchIndex::Source source{DictionarySearchIndex::EntryKey(key), {}};
            source.forms.reserve(entry->steams.size());
            for (const auto &steam : entry->steams)
                source.forms.append(steam.text);
            sources.push_back(std::move(source));
        }
        prebuilt = QtConcurrent::run([sources = std::move(sources)] { return DictionarySearchIndex::build(sources); });
    }

    // Rounds up: 10000 values give (10000 + 4095) / 4096 = 3 batches, of 4096, 4096 and 1808.
    const qsizetype batches = (values.size() + kWriteBatch - 1) / kWriteBatch;
    auto out = std::make_shared<QPromise<void>>();
    out->setProgressRange(0, int(batches));
    out->start();
    const quint64 generation = _beginWrite();

    // Each batch's future gets one continuation, the count; the futures of the
    // counts (which carry a failed batch's error) are what is awaited.
    QList<QFuture<void>> counted;
    counted.reserve(batches);
    auto done = std::make_shared<std::atomic<int>>(0);
    for (qsizetype from = 0; from < values.size(); from += kWriteBatch) {
        const qsizetype n = std::min(kWriteBatch, values.size() - from);
        QList<std::pair<KestoKey, Handle>> batch;
        batch.reserve(n);
        for (qsizetype i = from; i < from + n; ++i)
            batch.append({KestoKey(values[i].first), values[i].second});
        // The store finishes the writes of a box in order.
        counted.append(box->putAll(batch).then(QtFuture::Launch::Sync,
                                                [out, done] { out->setProgressValue(++*done); }));
    }
    // An empty list has raised pendingWrites as well, so it still passes through _endWrite to
    // lower it.
    if (counted.isEmpty())
        return _endWrite(QtFuture::makeReadyFuture(), generation, prebuilt, out);
    // whenAll waits for the failed batches as well as the good ones, so the write does not count
    // as ended while a batch is still under way.
    QFuture<void> all = QtFuture::whenAll(counted.begin(), counted.end())
                            .then(QtFuture::Launch::Sync, [](const QList<QFuture<void>> &finished) {
                                for (const auto &f : finished)
                                    QFuture<void>(f).waitForFinished(); // rethrows a failed batch
                            });
    return _endWrite(all, generation, prebuilt, out);
}

QFuture<void> EntriesDbServiceImpl::removeAsync(const qint64 &key)
{
    return _afterWrite([&] { return BaseDbServiceImpl::removeAsync(key); });
}

QFuture<void> EntriesDbServiceImpl::_afterWrite(const std::function<QFuture<void>()> &write)
{
    // The index is dropped before the box shows the write, so no search answers from an index
    // that no longer matches the box; a box not open refuses before anything changes.
    openedBox();
    const quint64 generation = _beginWrite();
    QFuture<void> written;
    try {
        written = write();
    } catch (...) {
        // A write that throws at once becomes a failed future, so _endWrite still lowers
        // pendingWrites; a count left above zero would keep _install from putting an index in use.
        written = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    return _endWrite(written, generation);
}

quint64 EntriesDbServiceImpl::_beginWrite()
{
    // The box shows a write in memory at once, so the index is dropped now and
    // rebuilt when the last pending write has finished (or failed and been undone).
    std::lock_guard lock(_state->mutex);
    _state->index.reset();
    _state->settled = false;
    ++_state->pendingWrites;
    return ++_state->generation;
}

// The returned future ends once a rebuild has been started, not when it is done; a caller that
// needs the new index awaits indexReady.
QFuture<void> EntriesDbServiceImpl::_endWrite(QFuture<void> write, quint64 generation, std::optional<IndexFuture> prebuilt,
                                             std::shared_ptr<QPromise<void>> out)
{
    if (!out) {
        out = std::make_shared<QPromise<void>>();
        out->start();
    }
    auto state = _state;
    auto box = openedBox();
    write.then(QtFuture::Launch::Sync, [state, box, generation, prebuilt, out](QFuture<void> finished) {
        std::exception_ptr error;
        try {
            finished.waitForFinished();
        } catch (...) {
            error = std::current_exception();
        }
        bool last, unchanged;
        {
            std::lock_guard lock(state->mutex);
            // With two writes overlapping, the first to end brings the count from 2 to 1 and
            // leaves the index alone; the second brings it to 0 and rebuilds for both.
            last = --state->pendingWrites == 0;
            unchanged = state->generation == generation;
        }
        if (last) {
            // The prebuilt index describes the box only if this write succeeded and no other began
            // since; otherwise the content is read again.
            if (!error && unchanged && prebuilt) {
                IndexFuture ready = *prebuilt;
                ready.then(QtFuture::Launch::Sync,
                           [state, generation](QFuture<std::shared_ptr<const DictionarySearchIndex>> built) {
                               std::shared_ptr<const DictionarySearchIndex> index;
                               try {
                                   index = built.result();
                               } catch (...) {
                               }
                               _install(state, generation, index);
                           });
            } else {
                _rebuildIndex(state, box);
            }
        }
        if (error)
            out->setException(error);
        out->finish();
    });
    return out->future();
}

// Puts a finished build in use and releases the waiters. A null index is accepted too: it settles
// the state, so that searches walk the box and do not wait for ever.
void EntriesDbServiceImpl::_install(const std::shared_ptr<IndexState> &state, quint64 generation,
                                    std::shared_ptr<const DictionarySearchIndex> index)
{
    std::vector<std::shared_ptr<QPromise<void>>> ready;
    {
        std::lock_guard lock(state->mutex);
        // A stale build leaves the waiters queued: the newer build, or the one that follows the
        // pending write, ends in an _install of its own.
        if (state->generation != generation || state->pendingWrites > 0)
            return;
        if (index)
            Log::i(QStringLiteral("Dictionary searchable: %1 entries").arg(index->entryCount()));
        state->index = std::move(index);
        state->settled = true;
        ready.swap(state->waiting);
    }
    // Done outside the lock, because a waiting search runs inside finish() and locks the mutex
    // again. start() has no effect on a promise already started, as those of _whenIndexed are.
    for (auto &p : ready) {
        p->start();
        p->finish();
    }
}

void EntriesDbServiceImpl::_rebuildIndex(std::shared_ptr<IndexState> state, std::shared_ptr<Box<DictionaryEntry>> box)
{
    quint64 generation;
    {
        std::lock_guard lock(state->mutex);
        // Raising the generation makes a build still running stale, so of several builds the
        // newest alone can be installed.
        generation = ++state->generation;
        state->index.reset();
        state->settled = false;
    }
    QtConcurrent::run([state, box, generation] {
        std::shared_ptr<const DictionarySearchIndex> index;
        try {
            // The word forms are gathered in runs side by side. The box keeps its entries encoded
            // until one is read: of those only the forms are read, the rest stepped over.
            std::vector<DictionarySearchIndex::Forms> runs;
            // The first callback makes one Forms per run, so threads on different runs write to
            // separate objects and need no lock.
            box->visitEncodedValueRuns(
                kIndexRun, [&](size_t count) { runs.resize(count); },
                [&](size_t run, const KestoKey &key, const KestoValue *decoded, BinaryReader *encoded) {
                    // The index holds integer keys; an entry under another kind of key is left
                    // out.
                    if (!key.isInt())
                        return;
                    DictionarySearchIndex::Forms &forms = runs[run];
                    if (encoded) {
                        const QStringList texts = DictionaryEntryAdapter::readWordForms(*encoded);
                        forms.addEntry(DictionarySearchIndex::EntryKey(key.toInt()));
                        for (const QString &text : texts)
                            forms.addForm(text);
                    } else if (const auto entry = decoded->toObject<DictionaryEntry>()) {
                        forms.addEntry(DictionarySearchIndex::EntryKey(key.toInt()));
                        for (const auto &steam : entry->steams)
                            forms.addForm(steam.text);
                    }
                });
            index = DictionarySearchIndex::build(std::move(runs));
        } catch (...) {
            // A closed box: the searches raise the box's own error; waiters are released.
        }
        // Called after a failure too, with null, or the queued searches would not be released.
        _install(state, generation, index);
        // The opening's and the index's threads leave tens of megabytes freed in their allocator
        // arenas (the decoded pieces of the file, the forms gathered in runs): given back now.
        releaseFreedMemory();
    });
}

bool EntriesDbServiceImpl::isIndexed() const
{
    std::lock_guard lock(_state->mutex);
    return _state->index != nullptr;
}

// The promise is not started here; _install starts and finishes it. The future is also ready when
// the state settled without an index, and isIndexed tells the two apart.
QFuture<void> EntriesDbServiceImpl::indexReady() const
{
    std::lock_guard lock(_state->mutex);
    if (_state->settled)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    _state->waiting.push_back(promise);
    return promise->future();
}

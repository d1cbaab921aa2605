#include "data/datasource/local/entries_db_service.h"

#include "core/util/dictionary_helper.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

struct EntriesDbServiceImpl::IndexState
{
    std::mutex mutex;
    std::shared_ptr<const DictionarySearchIndex> index; // of the content at `generation`, or none
    quint64 generation = 0;
    int pendingWrites = 0;
    std::vector<std::shared_ptr<QPromise<void>>> waiting;
};

EntriesDbServiceImpl::EntriesDbServiceImpl(std::shared_ptr<Box<DictionaryEntry>> box)
    : BaseDbServiceImpl(std::move(box)), _state(std::make_shared<IndexState>())
{
    _rebuildIndex(_state, _box);
}

EntriesDbServiceImpl::~EntriesDbServiceImpl() = default;

namespace {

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

QList<DictionaryEntry> EntriesDbServiceImpl::searchWord(const QString &word) const
{
    const QString cleaned = DictionaryHelper::getCorrectWord(word);
    _box->checkOpen();
    std::shared_ptr<const DictionarySearchIndex> index;
    {
        std::lock_guard lock(_state->mutex);
        index = _state->index;
    }
    if (!index)
        return walkSearchWord(word);
    QList<DictionaryEntry> out;
    for (int key : index->wordKeys(cleaned.toLower()))
        if (auto entry = _box->get(KestoKey(key)))
            out.append(*entry);
    return out;
}

QList<DictionarySteam> EntriesDbServiceImpl::searchSteam(const QString &word) const
{
    const QString cleaned = DictionaryHelper::getCorrectWord(word);
    _box->checkOpen();
    std::shared_ptr<const DictionarySearchIndex> index;
    {
        std::lock_guard lock(_state->mutex);
        index = _state->index;
    }
    if (!index)
        return walkSearchSteam(word);
    return _steamsOf(index->steamEntryKeys(cleaned), cleaned);
}

QList<DictionaryEntry> EntriesDbServiceImpl::walkSearchWord(const QString &word) const
{
    const QString lower = DictionaryHelper::getCorrectWord(word).toLower();
    QList<DictionaryEntry> out;
    for (const auto &entry : _box->values())
        if (entry && hasFormIgnoringCase(*entry, lower))
            out.append(*entry);
    return out;
}

QList<DictionarySteam> EntriesDbServiceImpl::walkSearchSteam(const QString &word) const
{
    const QString cleaned = DictionaryHelper::getCorrectWord(word);
    std::vector<int> keys;
    const QList<KestoKey> all = _box->keys();
    for (const auto &key : all) {
        auto entry = _box->get(key);
        if (entry && hasFormStartingWith(*entry, cleaned)) {
            keys.push_back(int(key.toInt()));
            if (keys.size() == size_t(DictionarySearchIndex::kSteamLimit))
                break;
        }
    }
    return _steamsOf(keys, cleaned);
}

QList<DictionarySteam> EntriesDbServiceImpl::_steamsOf(const std::vector<int> &keys, const QString &cleaned) const
{
    // The forms are marked on copies: the box's records are shared with its
    // writer thread and are not changed in place.
    QList<DictionarySteam> out;
    for (int key : keys) {
        auto entry = _box->get(KestoKey(key));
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

QFuture<void> EntriesDbServiceImpl::insertAsync(const DictionaryEntry &value)
{
    return _afterWrite(BaseDbServiceImpl::insertAsync(value));
}

QFuture<void> EntriesDbServiceImpl::insertOrUpdateAsync(const std::optional<int> &key, const DictionaryEntry &value)
{
    return _afterWrite(BaseDbServiceImpl::insertOrUpdateAsync(key, value));
}

QFuture<void> EntriesDbServiceImpl::insertOrUpdateListAsync(const QList<std::pair<int, Handle>> &values)
{
    // Into an empty box the values are all it will hold: their index is built
    // from them now, beside the write, instead of from the box afterwards.
    std::optional<IndexFuture> prebuilt;
    if (!values.isEmpty() && _box->isEmpty()) {
        std::vector<DictionarySearchIndex::Source> sources;
        sources.reserve(size_t(values.size()));
        for (const auto &[key, entry] : values) {
            if (!entry)
                continue;
            DictionarySearchIndex::Source source{key, {}};
            source.forms.reserve(entry->steams.size());
            for (const auto &steam : entry->steams)
                source.forms.append(steam.text);
            sources.push_back(std::move(source));
        }
        prebuilt = QtConcurrent::run([sources = std::move(sources)]() mutable {
            return DictionarySearchIndex::build(std::move(sources));
        });
    }

    const qsizetype batches = (values.size() + kWriteBatch - 1) / kWriteBatch;
    auto written = std::make_shared<QPromise<void>>();
    written->setProgressRange(0, int(batches));
    written->start();
    QFuture<void> all = written->future();
    const quint64 generation = _beginWrite();
    if (batches == 0) {
        written->finish();
        return _endWrite(all, generation, prebuilt);
    }

    QList<QFuture<void>> writes;
    writes.reserve(batches);
    auto done = std::make_shared<std::atomic<int>>(0);
    for (qsizetype from = 0; from < values.size(); from += kWriteBatch) {
        const qsizetype n = std::min(kWriteBatch, values.size() - from);
        QList<std::pair<KestoKey, Handle>> batch;
        batch.reserve(n);
        for (qsizetype i = from; i < from + n; ++i)
            batch.append({KestoKey(values[i].first), values[i].second});
        QFuture<void> write = _box->putAll(batch);
        // The store finishes the writes of a box in order.
        write.then(QtFuture::Launch::Sync, [written, done] { written->setProgressValue(++*done); })
            .onFailed([](const std::exception_ptr &) {});
        writes.append(write);
    }
    QtFuture::whenAll(writes.begin(), writes.end())
        .then(QtFuture::Launch::Sync, [written, batches](const QList<QFuture<void>> &finished) {
            for (const auto &f : finished) {
                try {
                    QFuture<void>(f).waitForFinished(); // rethrows a failed batch (all are finished)
                } catch (...) {
                    written->setException(std::current_exception());
                    written->finish();
                    return;
                }
            }
            written->setProgressValue(int(batches));
            written->finish();
        });
    return _endWrite(all, generation, prebuilt);
}

QFuture<void> EntriesDbServiceImpl::removeAsync(const int &key)
{
    return _afterWrite(BaseDbServiceImpl::removeAsync(key));
}

QFuture<void> EntriesDbServiceImpl::_afterWrite(QFuture<void> write)
{
    return _endWrite(write, _beginWrite());
}

quint64 EntriesDbServiceImpl::_beginWrite()
{
    // The box shows a write in memory at once, so the index is dropped now and
    // rebuilt when the last pending write has finished (or failed and been undone).
    std::lock_guard lock(_state->mutex);
    _state->index.reset();
    ++_state->pendingWrites;
    return ++_state->generation;
}

QFuture<void> EntriesDbServiceImpl::_endWrite(QFuture<void> write, quint64 generation, std::optional<IndexFuture> prebuilt)
{
    auto state = _state;
    auto box = _box;
    write.then(QtFuture::Launch::Sync, [state, box, generation, prebuilt](QFuture<void> finished) {
        bool succeeded = true;
        try {
            finished.waitForFinished();
        } catch (...) {
            succeeded = false;
        }
        bool last, unchanged;
        {
            std::lock_guard lock(state->mutex);
            last = --state->pendingWrites == 0;
            unchanged = state->generation == generation;
        }
        if (!last)
            return;
        if (succeeded && unchanged && prebuilt) {
            IndexFuture ready = *prebuilt;
            ready.then(QtFuture::Launch::Sync, [state, generation](QFuture<std::shared_ptr<const DictionarySearchIndex>> built) {
                std::shared_ptr<const DictionarySearchIndex> index;
                try {
                    index = built.result();
                } catch (...) {
                }
                _install(state, generation, index);
            });
            return;
        }
        _rebuildIndex(state, box);
    });
    return write;
}

void EntriesDbServiceImpl::_install(const std::shared_ptr<IndexState> &state, quint64 generation,
                                    std::shared_ptr<const DictionarySearchIndex> index)
{
    std::vector<std::shared_ptr<QPromise<void>>> ready;
    {
        std::lock_guard lock(state->mutex);
        if (state->generation != generation || state->pendingWrites > 0)
            return;
        state->index = std::move(index);
        ready.swap(state->waiting);
    }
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
        generation = ++state->generation;
        state->index.reset();
    }
    QtConcurrent::run([state, box, generation] {
        std::shared_ptr<const DictionarySearchIndex> index;
        try {
            std::vector<DictionarySearchIndex::Source> sources;
            const QList<KestoKey> keys = box->keys();
            sources.reserve(size_t(keys.size()));
            for (const auto &key : keys) {
                auto entry = box->get(key);
                if (!entry || !key.isInt())
                    continue;
                DictionarySearchIndex::Source s{int(key.toInt()), {}};
                s.forms.reserve(entry->steams.size());
                for (const auto &steam : entry->steams)
                    s.forms.append(steam.text);
                sources.push_back(std::move(s));
            }
            index = DictionarySearchIndex::build(std::move(sources));
        } catch (...) {
            // A closed box: the searches raise the box's own error; waiters are released.
        }
        _install(state, generation, index);
    });
}

bool EntriesDbServiceImpl::isIndexed() const
{
    std::lock_guard lock(_state->mutex);
    return _state->index != nullptr;
}

QFuture<void> EntriesDbServiceImpl::indexReady() const
{
    std::lock_guard lock(_state->mutex);
    if (_state->index)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    _state->waiting.push_back(promise);
    return promise->future();
}

#include "store/box/box_base_impl.h"

#include "store/backend/box_file_reader.h"
#include "store/backend/decode_pool.h"
#include "store/binary/binary_reader.h"
#include "store/binary/binary_writer.h"
#include "store/box/future_util.h"
#include "store/box/kesto.h"
#include "store/crypto/kesto_cipher.h"
#include "store/object/kesto_object.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <numeric>
#include <unordered_set>

namespace {
KestoError closedError() { return KestoError(QStringLiteral("Box has already been closed.")); }

// The application's UI thread: it never waits for the disk, so its writes always go to the
// box's executor.
bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

bool defaultCompactionStrategy(qsizetype entries, qint64 deletedEntries)
{
    return deletedEntries > 60 && static_cast<double>(deletedEntries) / static_cast<double>(entries) > 0.15;
}

BoxBaseImpl::BoxBaseImpl(KestoImpl *kesto, QString name, std::shared_ptr<KestoCipher> cipher, std::type_index valueType,
                         QString valueTypeName)
    : _kesto(kesto), _name(std::move(name)), _cipher(std::move(cipher)), _valueType(valueType),
      _valueTypeName(std::move(valueTypeName)), _executor(SerialExecutor::create()), _sync(_executor), _keystore(this)
{
}

BoxBaseImpl::~BoxBaseImpl() = default;

QString BoxBaseImpl::path() const
{
    std::lock_guard lock(_mutex);
    return _backend ? _backend->path() : QString();
}

bool BoxBaseImpl::isOpen() const
{
    std::lock_guard lock(_mutex);
    return _open;
}

void BoxBaseImpl::checkOpen() const
{
    std::lock_guard lock(_mutex);
    if (!_open)
        throw closedError();
}

KestoValue BoxBaseImpl::getValue(const KestoKey &key) const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    const FramePtr *f = _keystore.index().get(key);
    return f ? (*f)->value() : KestoValue();
}

bool BoxBaseImpl::containsKey(const KestoKey &key) const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.containsKey(key);
}

qsizetype BoxBaseImpl::length() const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.length();
}

QList<KestoKey> BoxBaseImpl::keys() const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.keys();
}

QList<KestoValue> BoxBaseImpl::valueList() const
{
    std::lock_guard lock(_mutex);
    checkOpen();
    return _keystore.getValues();
}

void BoxBaseImpl::visitEncodedValueRuns(
    size_t runLength, const std::function<void(size_t runs)> &prepare,
    const std::function<void(size_t, const KestoKey &, const KestoValue *, BinaryReader *)> &visit) const
{
    std::vector<FramePtr> frames;
    {
        std::lock_guard lock(_mutex);
        checkOpen();
        frames = _keystore.frames();
        ++_visits;
        _walkedFrames.push_back(&frames);
    }
    struct Done
    {
        const BoxBaseImpl *box;
        const std::vector<FramePtr> *frames;
        ~Done()
        {
            std::lock_guard lock(box->_mutex);
            std::erase(box->_walkedFrames, frames);
            if (--box->_visits == 0)
                box->_visitsDone.notify_all();
        }
    } done{this, &frames};
    runLength = std::max<size_t>(1, runLength);
    const size_t runs = (frames.size() + runLength - 1) / runLength;
    prepare(runs);
    std::vector<size_t> order(runs);
    for (size_t r = 0; r < runs; ++r)
        order[r] = r;
    std::vector<std::exception_ptr> errors(runs);
    // The frames are read only: the visit reads what it needs of the bytes of one still encoded.
    // Values left in the file are read a stretch of frames at a time.
    constexpr qsizetype kFileStretch = 1 << 18;
    QtConcurrent::blockingMap(&kestoDecodePool(), order, [&](size_t run) {
        try {
            const size_t end = std::min(frames.size(), (run + 1) * runLength);
            QByteArray scratch, fileBytes;
            std::vector<EncodedValue> stretch;
            std::vector<const Frame *> stretchFrames;
            std::vector<qsizetype> starts;
            for (size_t i = run * runLength; i < end;) {
                if (_closing.load(std::memory_order_relaxed))
                    throw closedError();
                const Frame &frame = *frames[i];
                EncodedValue encoded = frame.encodedValue();
                if (!encoded.buffer) {
                    visit(run, frame.key, &frame.value(), nullptr);
                    ++i;
                    continue;
                }
                if (!encoded.buffer->file) {
                    const QByteArrayView bytes = encoded.plain(frame, scratch, fileBytes);
                    BinaryReaderImpl reader(bytes.data(), bytes.size(), _kesto);
                    visit(run, frame.key, nullptr, &reader);
                    ++i;
                    continue;
                }
                const BoxFileReader *file = encoded.buffer->file.get();
                // A compaction may move the file between taking the values and reading them: then
                // they are taken again (a value it left out of the new file is in memory by then).
                const size_t first = i;
                for (;;) {
                    const quint64 generation = file->generation();
                    i = first;
                    encoded = frames[i]->encodedValue();
                    stretch.clear();
                    stretchFrames.clear();
                    qsizetype bytesInStretch = 0;
                    while (encoded.buffer && encoded.buffer->file.get() == file) {
                        bytesInStretch += qsizetype(frames[i]->length);
                        stretch.push_back(std::move(encoded));
                        stretchFrames.push_back(frames[i].get());
                        if (++i == end || bytesInStretch >= kFileStretch)
                            break;
                        encoded = frames[i]->encodedValue();
                    }
                    starts.resize(stretch.size());
                    if (file->read(stretchFrames, fileBytes, starts.data(), generation))
                        break;
                }
                if (stretch.empty())
                    continue; // the first value is no longer in the file: taken on the next turn
                for (size_t k = 0; k < stretch.size(); ++k) {
                    if (_closing.load(std::memory_order_relaxed))
                        throw closedError();
                    const QByteArrayView bytes = stretch[k].plainInFrame(fileBytes.constData() + starts[k], scratch);
                    BinaryReaderImpl reader(bytes.data(), bytes.size(), _kesto);
                    visit(run, stretchFrames[k]->key, nullptr, &reader);
                }
            }
        } catch (...) {
            errors[run] = std::current_exception();
        }
    });
    for (const auto &error : errors)
        if (error)
            std::rethrow_exception(error);
}

qint64 BoxBaseImpl::deletedEntries() const
{
    std::lock_guard lock(_mutex);
    return _keystore.deletedEntries();
}

QFuture<void> BoxBaseImpl::putValue(const KestoKey &key, const KestoValue &value)
{
    std::vector<FramePtr> frames;
    frames.push_back(std::make_shared<Frame>(key, value));
    return _writeFrames(std::move(frames));
}

QFuture<void> BoxBaseImpl::putAllValues(const QList<std::pair<KestoKey, KestoValue>> &entries)
{
    std::vector<FramePtr> frames;
    frames.reserve(static_cast<size_t>(entries.size()));
    for (const auto &[key, value] : entries)
        frames.push_back(std::make_shared<Frame>(key, value));
    return _writeFrames(std::move(frames));
}

QFuture<qint64> BoxBaseImpl::addValue(const KestoValue &value)
{
    qint64 key;
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoFailedFuture<qint64>(std::make_exception_ptr(closedError()));
        key = _keystore.autoIncrement();
    }
    return _writeFrames({std::make_shared<Frame>(KestoKey(key), value)})
        .then(QtFuture::Launch::Sync, [key] { return key; });
}

QFuture<void> BoxBaseImpl::deleteKey(const KestoKey &key) { return deleteAll({key}); }

QFuture<void> BoxBaseImpl::deleteAll(const QList<KestoKey> &keys)
{
    std::vector<FramePtr> frames;
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoFailedFuture(std::make_exception_ptr(closedError()));
        for (const KestoKey &key : keys) {
            if (_keystore.containsKey(key))
                frames.push_back(std::make_shared<Frame>(Frame::deletion(key)));
        }
    }
    if (frames.empty())
        return kestoReadyFuture();
    return _writeFrames(std::move(frames));
}

namespace {
// A batch whose encoding passes this size goes to the file in pieces of about this size.
constexpr qsizetype kStreamPiece = 1 << 20;
// A batch of at least this many frames is encoded side by side from its start, in pieces of at most
// kStreamPieceFrames frames.
constexpr size_t kParallelBatch = 1024;
constexpr size_t kStreamPieceFrames = 2048;
// A group's buffer up to this size is kept for the next group.
constexpr qsizetype kKeptGroupBuffer = 1 << 20;
// Written pieces of a large batch kept for its next pieces.
constexpr size_t kKeptStreamPieces = 8;

// Threads that encode the pieces of a large batch beside the caller, one fewer than the cores.
QThreadPool &encodePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

void finishAll(const std::vector<std::shared_ptr<QPromise<void>>> &promises, std::exception_ptr error)
{
    for (const auto &p : promises) {
        if (error)
            p->setException(error);
        p->finish();
    }
}
} // namespace

struct BoxBaseImpl::PendingWrite
{
    std::vector<FramePtr> frames;
    std::shared_ptr<QPromise<void>> promise;
};

// Batches that reach the file in one write, in the order they were made.
struct BoxBaseImpl::WriteGroup
{
    QByteArray bytes;
    std::vector<PendingWrite> writes;
};

// A large batch handed from the encoding caller to the executor piece by piece. The caller never
// waits for the file; written pieces come back for reuse.
struct BoxBaseImpl::WriteStream
{
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<QByteArray> pieces;
    std::vector<QByteArray> spare;
    bool done = false;
    std::exception_ptr error; // the encoding failed part-way
    std::vector<FramePtr> frames;
    std::shared_ptr<QPromise<void>> promise;
};

QFuture<void> BoxBaseImpl::_writeFrames(std::vector<FramePtr> frames)
{
    try {
        {
            std::lock_guard lock(_mutex);
            if (!_open)
                throw closedError();
        }
        // Encode on the caller's thread: the batch captures the values as they are now, and a key
        // or value that cannot be stored is refused before memory changes.
        for (const FramePtr &f : frames)
            f->key.validate();
        // Encoded into a buffer the thread keeps, so a put allocates nothing for its bytes.
        constexpr qsizetype kKeptEncodeBuffer = 1 << 16;
        thread_local QByteArray keptBuffer;
        BinaryWriterImpl writer(_kesto, 0);
        writer.resetBuffer(keptBuffer.capacity() >= 1024 ? std::move(keptBuffer) : QByteArray(1024, Qt::Uninitialized));
        keptBuffer = QByteArray();
        const auto keepBuffer = [&writer] {
            if (writer.capacity() <= kKeptEncodeBuffer)
                keptBuffer = writer.takeBytes();
        };
        // A large batch is encoded on every core from its start.
        if (frames.size() >= kParallelBatch && QThread::idealThreadCount() > 1)
            return _streamFrames(std::move(frames), 0, writer);
        for (size_t i = 0; i < frames.size(); ++i) {
            frames[i]->length = writer.writeFrame(*frames[i], _cipher.get());
            if (writer.offset() >= kStreamPiece && i + 1 < frames.size())
                return _streamFrames(std::move(frames), i + 1, writer);
        }
        std::unique_lock lock(_mutex);
        if (!_open)
            throw closedError();
        // Check every binding first, so a refused batch changes nothing.
        _keystore.checkBatch(frames);
        if (!_keystore.beginTransaction(frames)) {
            lock.unlock();
            keepBuffer();
            return kestoReadyFuture();
        }
        // Nothing on the executor: a thread other than the UI thread writes the batch itself, with
        // no hop and no copy of its bytes. The claim is taken under the lock, so later batches still
        // follow this one.
        if (!_openGroup && !onUiThread() && _executor->tryClaim()) {
            lock.unlock();
            QFuture<void> done = _writeClaimed(frames, writer.toBytes());
            keepBuffer();
            return done;
        }
        // Posted under the lock, so the file gets the batches in the order memory got them.
        if (!_openGroup) {
            auto group = std::make_shared<WriteGroup>();
            group->bytes = std::move(_spareBuffer);
            group->bytes.resize(0);
            _openGroup = group;
            auto self = shared_from_this();
            _executor->post([self, group] { self->_runGroup(group); });
        }
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        _openGroup->bytes.append(writer.toBytes());
        _openGroup->writes.push_back({std::move(frames), promise});
        keepBuffer();
        return promise->future();
    } catch (...) {
        return kestoFailedFuture(std::current_exception());
    }
}

QFuture<void> BoxBaseImpl::_streamFrames(std::vector<FramePtr> frames, size_t encoded, BinaryWriterImpl &writer)
{
    auto stream = std::make_shared<WriteStream>();
    const auto takeSpare = [&stream] {
        QByteArray next;
        {
            std::lock_guard lock(stream->mutex);
            if (!stream->spare.empty()) {
                next = std::move(stream->spare.back());
                stream->spare.pop_back();
            }
        }
        return next.capacity() > 0 ? next : QByteArray(kStreamPiece + kStreamPiece / 4, Qt::Uninitialized);
    };
    const auto handOver = [&stream](QByteArray piece, bool last) {
        {
            std::lock_guard lock(stream->mutex);
            if (!piece.isEmpty())
                stream->pieces.push_back(std::move(piece));
            stream->done = last;
        }
        stream->ready.notify_one();
    };

    // The rest in pieces of as many frames as the first piece held (or, with none encoded yet, an
    // even share of the batch). The helpers take pieces in turn, running a few pieces ahead of the
    // last one handed over; this thread takes pieces too once memory holds the batch, and hands the
    // finished ones over in order.
    const int helpers = QThread::idealThreadCount() > 1 ? encodePool().maxThreadCount() : 0;
    const size_t remaining = frames.size() - encoded;
    const size_t perPiece = encoded > 0 ? std::max<size_t>(encoded, 16)
                                        : std::clamp<size_t>((remaining + size_t(helpers)) / size_t(helpers + 1), 16,
                                                             kStreamPieceFrames);
    struct Pieces
    {
        std::mutex mutex;
        std::condition_variable changed;
        size_t count = 0;
        size_t next = 0;       // the next piece to take
        size_t handedOver = 0; // pieces handed over so far
        size_t ahead = 0;      // how far past handedOver a piece may be taken
        bool stop = false;     // the batch was refused or failed: take no more
        std::vector<QByteArray> out;
        std::vector<std::exception_ptr> errors;
        std::vector<char> finished;
    } pieces;
    pieces.count = helpers > 0 ? (remaining + perPiece - 1) / perPiece : 0;
    // Enough to keep the helpers busy while this thread changes memory for a large batch.
    pieces.ahead = 4 * size_t(helpers + 1);
    pieces.out.resize(pieces.count);
    pieces.errors.resize(pieces.count);
    pieces.finished.assign(pieces.count, 0);
    // Takes the next piece, or none (count) when all are taken or the batch stops; a helper waits
    // while it would run too far ahead.
    const auto take = [&pieces](bool wait) {
        std::unique_lock lock(pieces.mutex);
        if (wait)
            pieces.changed.wait(lock, [&] { return pieces.stop || pieces.next < pieces.handedOver + pieces.ahead; });
        if (pieces.stop || pieces.next >= pieces.count)
            return pieces.count;
        return pieces.next++;
    };
    const auto encodePiece = [&, encoded](size_t c) {
        QByteArray bytes = takeSpare();
        std::exception_ptr error;
        try {
            const size_t from = encoded + c * perPiece, to = std::min(frames.size(), from + perPiece);
            BinaryWriterImpl w(_kesto, 0);
            w.resetBuffer(std::move(bytes));
            for (size_t k = from; k < to; ++k)
                frames[k]->length = w.writeFrame(*frames[k], _cipher.get());
            bytes = w.takeBytes();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(pieces.mutex);
            pieces.out[c] = std::move(bytes);
            pieces.errors[c] = error;
            pieces.finished[c] = 1;
            if (error)
                pieces.stop = true;
        }
        pieces.changed.notify_all();
    };
    std::vector<QFuture<void>> running;
    for (int h = 0; h < helpers && size_t(h) < pieces.count; ++h) {
        running.push_back(QtConcurrent::run(&encodePool(), [&] {
            for (size_t c = take(true); c < pieces.count; c = take(true))
                encodePiece(c);
        }));
    }
    const auto stopAndWait = [&] {
        {
            std::lock_guard lock(pieces.mutex);
            pieces.stop = true;
        }
        pieces.changed.notify_all();
        for (QFuture<void> &f : running)
            f.waitForFinished();
    };
    // Encoding only reads the values: the helpers start while this thread checks the batch and
    // changes memory.
    bool inMemory = false; // the batch changed memory (a batch that changes nothing is done)
    try {
        std::lock_guard lock(_mutex);
        if (!_open)
            throw closedError();
        _keystore.checkBatch(frames);
        inMemory = _keystore.beginTransaction(frames);
        if (inMemory) {
            stream->frames = frames;
            stream->promise = std::make_shared<QPromise<void>>();
            stream->promise->start();
            auto self = shared_from_this();
            _postInOrder([self, stream] { self->_runStream(stream); });
        }
    } catch (...) {
        stopAndWait();
        throw;
    }
    if (!inMemory) {
        stopAndWait();
        return kestoReadyFuture();
    }
    // From here memory holds the batch; an encoding failure now undoes it on the executor, as a
    // failed write does.
    try {
        if (encoded > 0)
            handOver(writer.takeBytes(), remaining == 0);
        if (helpers == 0) {
            writer.resetBuffer(takeSpare());
            for (size_t i = encoded; i < frames.size(); ++i) {
                frames[i]->length = writer.writeFrame(*frames[i], _cipher.get());
                if (writer.offset() >= kStreamPiece && i + 1 < frames.size()) {
                    handOver(writer.takeBytes(), false);
                    writer.resetBuffer(takeSpare());
                }
            }
            handOver(writer.takeBytes(), true);
        } else {
            for (;;) {
                // Hands over the pieces finished in order; then takes one, or waits for the next.
                std::vector<QByteArray> ready;
                bool last = false;
                {
                    std::unique_lock lock(pieces.mutex);
                    while (pieces.handedOver < pieces.count && pieces.finished[pieces.handedOver]) {
                        if (pieces.errors[pieces.handedOver])
                            std::rethrow_exception(pieces.errors[pieces.handedOver]);
                        ready.push_back(std::move(pieces.out[pieces.handedOver]));
                        ++pieces.handedOver;
                    }
                    last = pieces.handedOver == pieces.count;
                }
                if (!ready.empty())
                    pieces.changed.notify_all();
                for (size_t r = 0; r < ready.size(); ++r)
                    handOver(std::move(ready[r]), last && r + 1 == ready.size());
                if (last) {
                    if (ready.empty())
                        handOver(QByteArray(), true);
                    break;
                }
                if (const size_t c = take(false); c < pieces.count) {
                    encodePiece(c);
                } else {
                    // Every piece is taken: the next to hand over is being encoded.
                    std::unique_lock lock(pieces.mutex);
                    pieces.changed.wait(lock, [&] { return pieces.finished[pieces.handedOver] != 0; });
                }
            }
            for (QFuture<void> &f : running)
                f.waitForFinished();
        }
    } catch (...) {
        stopAndWait();
        {
            std::lock_guard lock(stream->mutex);
            stream->error = std::current_exception();
            stream->done = true;
        }
        stream->ready.notify_one();
    }
    return stream->promise->future();
}

QFuture<void> BoxBaseImpl::_writeClaimed(std::vector<FramePtr> &frames, QByteArrayView bytes)
{
    struct Release
    {
        SerialExecutor &executor;
        ~Release() { executor.release(); }
    } release{*_executor};
    qint64 start = 0;
    const std::exception_ptr error = _appendToFile(bytes, start);
    std::lock_guard lock(_mutex);
    if (error) {
        _keystore.cancelTransaction();
        return kestoFailedFuture(error);
    }
    if (!_commitBatch(frames, start))
        return kestoReadyFuture();
    // A compaction is due: it runs on the executor, and this batch's future waits for it as it
    // would in a group.
    _compactionScheduled = true;
    _openGroup.reset();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto self = shared_from_this();
    _executor->post([self, promise] {
        self->_compactIfDue(true);
        {
            std::lock_guard lock(self->_mutex);
            self->_compactionScheduled = false;
        }
        promise->finish();
    });
    return promise->future();
}

std::exception_ptr BoxBaseImpl::_appendToFile(QByteArrayView bytes, qint64 &start)
{
    try {
        if (!_backend)
            throw closedError();
        start = _backend->writeFrames(bytes);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

bool BoxBaseImpl::_commitBatch(std::vector<FramePtr> &frames, qint64 start)
{
    for (const FramePtr &f : frames) {
        f->offset = start;
        start += f->length;
    }
    _keystore.commitTransaction();
    const qint64 deleted = _keystore.deletedEntries();
    return _open && !_compactionScheduled && deleted >= _compactionRetryAt
           && compactionStrategy(_keystore.length(), deleted);
}

void BoxBaseImpl::_compactIfDue(bool due)
{
    if (!due)
        return;
    // The write itself is in the file and its caller hears of success: a failed compaction is
    // reported once (a full disk to the learner as well) and not tried again at every write,
    // since each try copies the whole box. The next automatic try waits until the obsolete
    // frames have doubled; a compaction that succeeds ends the back-off.
    try {
        _compactNow();
        std::lock_guard lock(_mutex);
        _compactionRetryAt = 0;
        _compactionFailing = false;
    } catch (const std::exception &e) {
        bool first;
        {
            std::lock_guard lock(_mutex);
            const qint64 deleted = _keystore.deletedEntries();
            _compactionRetryAt = std::max<qint64>(2 * deleted, deleted + 1);
            first = !std::exchange(_compactionFailing, true);
        }
        if (!first)
            return;
        qWarning().noquote() << "Compaction of box" << _name << "failed; writes go on and it is tried again later:"
                             << e.what();
        if (_kesto) {
            const auto *error = dynamic_cast<const KestoError *>(&e);
            _kesto->_report({_name, QString::fromUtf8(e.what()), error && error->osError() == ENOSPC});
        }
    }
}

void BoxBaseImpl::_runGroup(const std::shared_ptr<WriteGroup> &group)
{
    std::vector<PendingWrite> writes;
    QByteArray bytes;
    {
        std::lock_guard lock(_mutex);
        if (_openGroup == group)
            _openGroup.reset();
        writes = std::move(group->writes);
        bytes = std::move(group->bytes);
    }
    std::vector<std::shared_ptr<QPromise<void>>> promises;
    promises.reserve(writes.size());
    for (const PendingWrite &w : writes)
        promises.push_back(w.promise);

    qint64 start = 0;
    const std::exception_ptr error = _appendToFile(bytes, start);
    bool compactNeeded = false;
    {
        std::lock_guard lock(_mutex);
        for (PendingWrite &w : writes) {
            if (error) {
                _keystore.cancelTransaction();
                continue;
            }
            compactNeeded = _commitBatch(w.frames, start) || compactNeeded;
            start += std::accumulate(w.frames.begin(), w.frames.end(), qint64(0),
                                     [](qint64 n, const FramePtr &f) { return n + f->length; });
        }
        if (bytes.capacity() <= kKeptGroupBuffer && _spareBuffer.capacity() < bytes.capacity())
            _spareBuffer = std::move(bytes);
    }
    if (!error)
        _compactIfDue(compactNeeded);
    finishAll(promises, error);
}

void BoxBaseImpl::_runStream(const std::shared_ptr<WriteStream> &stream)
{
    std::exception_ptr error;
    const qint64 start = _backend ? _backend->writeOffset() : 0;
    try {
        if (!_backend)
            throw closedError();
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock lock(stream->mutex);
                stream->ready.wait(lock, [&] { return !stream->pieces.empty() || stream->done; });
                if (stream->pieces.empty()) {
                    if (stream->error)
                        std::rethrow_exception(stream->error);
                    break;
                }
                piece = std::move(stream->pieces.front());
                stream->pieces.pop_front();
            }
            _backend->writeFrames(piece);
            std::lock_guard lock(stream->mutex);
            if (stream->spare.size() < kKeptStreamPieces)
                stream->spare.push_back(std::move(piece));
        }
    } catch (...) {
        error = std::current_exception();
        // Whatever part of the batch reached the file goes again, so a reopen sees what memory sees.
        if (_backend)
            _backend->truncateTo(start);
        // Let the encoding caller run to its end without this task (it never waits for it).
        std::unique_lock lock(stream->mutex);
        stream->ready.wait(lock, [&] { return stream->done; });
        stream->pieces.clear();
    }
    bool compactNeeded = false;
    {
        std::lock_guard lock(_mutex);
        if (error)
            _keystore.cancelTransaction();
        else
            compactNeeded = _commitBatch(stream->frames, start);
    }
    if (!error)
        _compactIfDue(compactNeeded);
    finishAll({stream->promise}, error);
}

void BoxBaseImpl::_compactNow()
{
    std::vector<FramePtr> snapshot;
    qint64 deletedAtSnapshot;
    qint64 keptPending = 0;
    {
        std::lock_guard lock(_mutex);
        if (!_backend)
            return;
        std::unordered_set<Frame *> seen;
        _keystore.forEach([&](const KestoKey &, const FramePtr &f) {
            if (f->offset >= 0 && seen.insert(f.get()).second)
                snapshot.push_back(f);
        });
        // Frames replaced by batches still in flight: should such a batch fail, they come back, so
        // their bytes must survive the rewrite.
        for (const KeyTransaction &t : _keystore.pendingTransactions()) {
            for (const auto &[key, f] : t.deleted) {
                if (f->offset >= 0 && seen.insert(f.get()).second) {
                    snapshot.push_back(f);
                    ++keptPending;
                }
            }
        }
        // Frames a walk under way has still to read, though replaced or deleted meanwhile: the new
        // file must not bring them back, so the walk gets their values from memory.
        for (const std::vector<FramePtr> *walked : _walkedFrames) {
            for (const FramePtr &f : *walked) {
                if (f->offset >= 0 && !seen.contains(f.get()))
                    f->keepEncodedInMemory();
            }
        }
        std::sort(snapshot.begin(), snapshot.end(), [](const FramePtr &a, const FramePtr &b) { return a->offset < b->offset; });
        deletedAtSnapshot = _keystore.deletedEntries();
    }
    const std::vector<qint64> offsets = _backend->compact(snapshot);
    std::lock_guard lock(_mutex);
    // A value still in the file is read where its frame's offset says: the offsets change with the
    // file the reads go to.
    _backend->moveReadsToCompacted([&] {
        for (size_t i = 0; i < snapshot.size(); ++i)
            snapshot[i]->offset = offsets[i];
    });
    _keystore.setDeletedEntries(std::max<qint64>(0, _keystore.deletedEntries() - deletedAtSnapshot + keptPending));
}

QFuture<void> BoxBaseImpl::compact()
{
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoFailedFuture(std::make_exception_ptr(closedError()));
        if (_keystore.deletedEntries() == 0 || _compactionScheduled)
            return kestoReadyFuture();
        _compactionScheduled = true;
    }
    auto self = shared_from_this();
    std::lock_guard lock(_mutex);
    return _postInOrder([self] {
        struct Clear
        {
            BoxBaseImpl *box;
            ~Clear()
            {
                std::lock_guard lock(box->_mutex);
                box->_compactionScheduled = false;
            }
        } clear{self.get()};
        self->_compactNow();
        std::lock_guard lock(self->_mutex);
        self->_compactionRetryAt = 0;
        self->_compactionFailing = false;
    });
}

QFuture<void> BoxBaseImpl::close()
{
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            return kestoReadyFuture();
        _open = false;
        _closing = true;
        _keystore.close();
        // The name is free for a new opening at once; that opening waits until this box has let
        // go of its files and its lock. Told under the box's lock, so a store closing meanwhile
        // that finds the box closed also finds it closing, and waits for it.
        if (_kesto)
            _kesto->_unregisterClosing(_name, this);
    }
    auto self = shared_from_this();
    std::lock_guard lock(_mutex);
    return _postInOrder([self] {
        self->_closeBackend();
        if (self->_kesto)
            self->_kesto->_closed(self->_name, self.get());
    });
}

void BoxBaseImpl::_closeBackend()
{
    std::unique_ptr<StorageBackendVm> backend;
    {
        std::unique_lock lock(_mutex);
        // A walk still decoding reads the store's adapters: the store may go once the box is closed.
        _closing = true;
        _visitsDone.wait(lock, [this] { return _visits == 0; });
        backend = std::move(_backend);
        _keystore.clear();
    }
    if (backend)
        backend->close();
}

void BoxBaseImpl::abandonOpening()
{
    {
        std::lock_guard lock(_mutex);
        _open = false;
        _keystore.close();
    }
    _closeBackend();
}

void BoxBaseImpl::initialize(std::unique_ptr<StorageBackendVm> backend)
{
    std::lock_guard lock(_mutex);
    _backend = std::move(backend);
    // Objects read from the file are bound to this box once decoded, as a put binds them.
    auto decoding = std::make_shared<FrameDecoding>();
    decoding->registry = _kesto;
    decoding->keepEncoded = _decoding == KestoDecoding::WhenRead;
    decoding->bind = [box = weak_from_this()](KestoObject &object, const KestoKey &key) {
        if (auto open = box.lock())
            KestoObjectInternal::bind(object, key, open);
    };
    _backend->initialize(std::move(decoding), [this](FramePtr f) { _keystore.insert(f, false); });
}

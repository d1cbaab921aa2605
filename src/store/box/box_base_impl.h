#pragma once

#include "store/backend/serial_executor.h"
#include "store/backend/storage_backend.h"
#include "store/binary/binary_writer.h"
#include "store/box/keystore.h"

#include <QFuture>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <typeindex>

class BinaryReader;
class KestoImpl;
class KestoCipher;

// true when a compaction should run: more than 60 obsolete frames and more than 0.15 of the
// live entries.
bool defaultCompactionStrategy(qsizetype entries, qint64 deletedEntries);

// A named box: every value in memory, every change appended to its file on the box's own serial
// executor. Reads are synchronous; they touch the file only in a box that decodes its values when
// read, which reads such a value from its file the first time (a read that fails, or finds the
// file changed, is a KestoError for that read). Writes change memory at once and complete when
// their frames are in the file. Safe to call from any thread. A write that finds the
// executor idle is written by its calling thread, except on the application's UI thread, which
// hands it to the executor.
// When a box opened from its file decodes its values.
enum class KestoDecoding : quint8 {
    WhenOpened, // all of them while it opens
    WhenRead,   // each the first time it is read; until then it is kept encoded
};

class BoxBaseImpl : public std::enable_shared_from_this<BoxBaseImpl>
{
public:
    BoxBaseImpl(KestoImpl *kesto, QString name, std::shared_ptr<KestoCipher> cipher, std::type_index valueType,
                QString valueTypeName);
    virtual ~BoxBaseImpl();
    BoxBaseImpl(const BoxBaseImpl &) = delete;
    BoxBaseImpl &operator=(const BoxBaseImpl &) = delete;

    const QString &name() const { return _name; }
    QString path() const;
    bool isOpen() const;
    // Throws "Box has already been closed." on a closed box.
    void checkOpen() const;

    // Reads (throw on a closed box).
    KestoValue getValue(const KestoKey &key) const; // null when absent
    // Calls `f` with the stored value (a null value when absent) under the lock, with no copy of it.
    template <class F>
    auto withValue(const KestoKey &key, F &&f) const
    {
        std::lock_guard lock(_mutex);
        if (!_open)
            checkOpen();
        const FramePtr *frame = _keystore.index().get(key);
        static const KestoValue absent;
        return f(frame ? (*frame)->value() : absent);
    }
    bool containsKey(const KestoKey &key) const;
    qsizetype length() const;
    bool isEmpty() const { return length() == 0; }
    bool isNotEmpty() const { return length() > 0; }
    QList<KestoKey> keys() const;
    QList<KestoValue> valueList() const;
    // Walks every value in key order, in runs of `runLength` keys side by side on the decoding
    // threads: `prepare` hears the number of runs first, then `visit` gets each run's keys in order,
    // one run on one thread. A value still encoded comes as a reader over its encoded bytes (type
    // byte first) and `decoded` null, for the visit to read what it needs of it, so a walk over a
    // large box keeps nothing decoded; a value already decoded comes as itself and `encoded` null.
    // The first error of a run is raised.
    void visitEncodedValueRuns(
        size_t runLength, const std::function<void(size_t runs)> &prepare,
        const std::function<void(size_t run, const KestoKey &, const KestoValue *decoded, BinaryReader *encoded)> &visit) const;

    // Writes. Errors (a closed box, a key that does not fit, a value with no adapter, a failed
    // file write) are reported through the returned future.
    QFuture<void> putValue(const KestoKey &key, const KestoValue &value);
    QFuture<void> putAllValues(const QList<std::pair<KestoKey, KestoValue>> &entries);
    // A batch of value frames already made, in order.
    QFuture<void> putFrames(std::vector<FramePtr> frames) { return _writeFrames(std::move(frames)); }
    QFuture<qint64> addValue(const KestoValue &value);
    QFuture<void> deleteKey(const KestoKey &key);
    QFuture<void> deleteAll(const QList<KestoKey> &keys);
    QFuture<void> compact();
    // Closes once; a second call completes at once.
    QFuture<void> close();

    // Engine internals.
    void setDecoding(KestoDecoding decoding) { _decoding = decoding; } // before initialize
    void initialize(std::unique_ptr<StorageBackendVm> backend); // on the executor
    // Closes a box whose opening failed, at once (on the executor), so its lock is free before
    // the caller hears of the failure and perhaps retries.
    void abandonOpening();
    KestoImpl *kesto() const { return _kesto; }
    std::recursive_mutex &mutex() const { return _mutex; }
    Keystore &keystore() { return _keystore; }
    qint64 deletedEntries() const;
    std::type_index valueType() const { return _valueType; }
    const QString &valueTypeName() const { return _valueTypeName; }
    const std::shared_ptr<SerialExecutor> &executor() const { return _executor; }
    const std::shared_ptr<KestoCipher> &cipher() const { return _cipher; }
    // Decides after each batch whether to compact (entries, obsolete frames).
    std::function<bool(qsizetype, qint64)> compactionStrategy = defaultCompactionStrategy;

private:
    struct PendingWrite;
    struct WriteGroup;
    struct WriteStream;
    QFuture<void> _writeFrames(std::vector<FramePtr> frames);
    // The rest of a batch too large for one buffer: its frames go to the file in pieces while the
    // caller encodes the next ones. Called with the batch's first piece encoded in `writer`.
    QFuture<void> _streamFrames(std::vector<FramePtr> frames, size_t encoded, BinaryWriterImpl &writer);
    // Writes a batch already in memory on the calling thread, which holds the executor's claim.
    QFuture<void> _writeClaimed(std::vector<FramePtr> &frames, QByteArrayView bytes);
    // Appends encoded frames to the file and sets `start` to where they went; returns the
    // failure, null when none.
    std::exception_ptr _appendToFile(QByteArrayView bytes, qint64 &start);
    void _runGroup(const std::shared_ptr<WriteGroup> &group); // on the executor
    void _runStream(const std::shared_ptr<WriteStream> &stream); // on the executor
    // After a batch is in the file; true when a compaction is due. Called with the lock held.
    bool _commitBatch(std::vector<FramePtr> &frames, qint64 start);
    void _compactIfDue(bool due); // on the executor
    // Posts a task that is not a write, so later writes cannot join an earlier group. Lock held.
    template <class F>
    auto _postInOrder(F task)
    {
        _openGroup.reset();
        return _sync.syncReadWrite(std::move(task));
    }
    void _compactNow(); // on the executor
    void _closeBackend(); // on the executor

    KestoImpl *_kesto;
    QString _name;
    std::shared_ptr<KestoCipher> _cipher;
    std::type_index _valueType;
    QString _valueTypeName;
    std::shared_ptr<SerialExecutor> _executor;
    ReadWriteSync _sync;
    std::unique_ptr<StorageBackendVm> _backend; // touched on the executor only
    mutable std::recursive_mutex _mutex;
    Keystore _keystore;
    bool _open = true;
    KestoDecoding _decoding = KestoDecoding::WhenOpened;
    // Walks of every value under way (they decode outside the lock): closing waits for them, and
    // they stop at the next value once the box is closing.
    mutable int _visits = 0;
    mutable std::vector<const std::vector<FramePtr> *> _walkedFrames; // what each of them walks
    mutable std::condition_variable_any _visitsDone;
    std::atomic<bool> _closing = false;
    bool _compactionScheduled = false;
    // After a failed compaction: automatic ones wait until the obsolete frames reach this count,
    // and a failure is reported only when the one before succeeded.
    qint64 _compactionRetryAt = 0;
    bool _compactionFailing = false;
    // The write group of the last task posted, while that task has not started: writes made
    // meanwhile join it and reach the file in one write.
    std::shared_ptr<WriteGroup> _openGroup;
    QByteArray _spareBuffer; // a group's buffer, kept for the next group
};

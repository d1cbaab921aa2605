#pragma once

#include "store/backend/kesto_file_ops.h"
#include "store/binary/frame.h"

#include <QByteArray>

#include <memory>
#include <vector>

class BoxFileReader;
class KestoCipher;
class TypeRegistry;

// The file side of one box: its box file, lock and compaction files. All methods are synchronous
// and run on the box's serial executor.
class StorageBackend
{
public:
    virtual ~StorageBackend() = default;
    virtual QString path() const = 0;
    virtual bool supportsCompaction() const = 0;
    // Loads every intact frame into `sink`, repairing a damaged tail. Values are checked and left
    // encoded, to be decoded with `decoding` when first asked for.
    virtual void initialize(std::shared_ptr<const FrameDecoding> decoding, const std::function<void(FramePtr)> &sink) = 0;
    // Appends one batch (already encoded frames) in one write; returns the offset it was written at.
    virtual qint64 writeFrames(QByteArrayView bytes) = 0;
    // Rewrites the box file with these frames only (sorted by offset, all written). Returns the new
    // offsets, in the same order. Values left in the file are read from the replaced file until
    // moveReadsToCompacted.
    virtual std::vector<qint64> compact(const std::vector<FramePtr> &frames) = 0;
    // After a compaction: reads go to the new file, once `renumber` has given the frames the
    // offsets compact returned; the replaced file is let go.
    virtual void moveReadsToCompacted(const std::function<void()> &renumber) = 0;
    virtual void close() = 0;
};

class StorageBackendVm final : public StorageBackend
{
public:
    StorageBackendVm(QString boxPath, QString lockPath, int lockFd, std::shared_ptr<KestoCipher> cipher,
                     std::shared_ptr<KestoFileOps> ops);
    ~StorageBackendVm() override;

    QString path() const override { return _path; }
    bool supportsCompaction() const override { return true; }
    void open();
    void initialize(std::shared_ptr<const FrameDecoding> decoding, const std::function<void(FramePtr)> &sink) override;
    qint64 writeFrames(QByteArrayView bytes) override;
    // Cuts the file back to `offset` (the start of a batch that failed part-way); a box whose file
    // cannot be cut back refuses further writes.
    void truncateTo(qint64 offset);
    std::vector<qint64> compact(const std::vector<FramePtr> &frames) override;
    void moveReadsToCompacted(const std::function<void()> &renumber) override;
    void close() override;

    qint64 writeOffset() const { return _writeOffset; }
    // Side file of the first tail cut off by recovery; later recoveries add ".2", ".3", ...
    QString tailPath() const;
    // Where this opening kept the damaged tail it cut off; empty when it cut nothing.
    const QString &recoveredTail() const { return _recoveredTail; }
    QString compactionPath() const;
    const std::shared_ptr<KestoCipher> &cipher() const { return _cipher; }

private:
    [[noreturn]] void _fail(const QString &what, const QString &path) const;
    void _closeBoxFd();

    QString _path;
    QString _lockPath;
    std::shared_ptr<KestoCipher> _cipher;
    std::shared_ptr<KestoFileOps> _ops;
    std::shared_ptr<BoxFileReader> _reader; // reads the values left in the file
    int _fd = -1;     // box file, read and write at explicit offsets
    int _replacedFd = -1; // the file a compaction replaced, while reads still go to it
    int _lockFd = -1; // holds the exclusive lock while the box is open
    qint64 _writeOffset = 0;
    bool _broken = false; // the file no longer ends where memory says; writes are refused
    QString _brokenReason;
    QString _recoveredTail;
    const TypeRegistry *_registry = nullptr;
};

// Chooses the files of a box and creates its backend.
class BackendManager
{
public:
    explicit BackendManager(std::shared_ptr<KestoFileOps> ops = KestoFileOps::system());
    static std::shared_ptr<BackendManager> select();

    // Takes the box's lock first, then settles leftover compaction files and opens the box file.
    std::unique_ptr<StorageBackendVm> open(const QString &name, const QString &directory,
                                           std::shared_ptr<KestoCipher> cipher);
    // The box file after settling leftover compaction files (only ever called under the lock).
    QString findKestoFileAndCleanUp(const QString &name, const QString &directory);
    const std::shared_ptr<KestoFileOps> &fileOps() const { return _ops; }
    QChar delimiter() const { return _delimiter; }

private:
    std::shared_ptr<KestoFileOps> _ops;
    QChar _delimiter;
};

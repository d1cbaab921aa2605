#include "store/backend/storage_backend.h"

#include "store/backend/box_file_reader.h"
#include "store/backend/decode_pool.h"
#include "store/binary/binary_reader.h"

#include "store/crypto/kesto_cipher.h"
#include "store/kesto_error.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace {
constexpr int kFileMode = 0600; // box files are the user's alone
constexpr qint64 kBufferSize = 64000;
// The damaged tail of a box is copied through a buffer of this size.
constexpr qint64 kReadChunk = 1 << 20;
// Opening a box decodes pieces of about this size on the pool (a larger frame gets a piece of its
// own).
constexpr qint64 kDecodePiece = 1 << 18;

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString withExtension(const QString &boxPath, const QString &extension)
{
    QString p = boxPath;
    if (p.endsWith(QStringLiteral(".kesto")))
        p.chop(6);
    return p + extension;
}

void writeAll(KestoFileOps &ops, int fd, const char *data, qint64 count, qint64 offset)
{
    while (count > 0) {
        const qint64 n = ops.pwrite(fd, data, count, offset);
        if (n < 0)
            throw KestoError(QStringLiteral("Write failed: ") + errnoText(), KestoError::Kind::Io, errno);
        if (n == 0) {
            errno = EIO;
            throw KestoError(QStringLiteral("Write failed: ") + errnoText(), KestoError::Kind::Io, errno);
        }
        data += n;
        count -= n;
        offset += n;
    }
}

qint64 readUpTo(KestoFileOps &ops, int fd, char *data, qint64 count, qint64 offset)
{
    const qint64 n = ops.preadFully(fd, data, count, offset);
    if (n < 0) {
        const int error = errno;
        throw KestoError(QStringLiteral("Read failed: ") + errnoText(), KestoError::Kind::Io, error);
    }
    return n;
}
} // namespace

StorageBackendVm::StorageBackendVm(QString boxPath, QString lockPath, int lockFd, std::shared_ptr<KestoCipher> cipher,
                                   std::shared_ptr<KestoFileOps> ops)
    : _path(std::move(boxPath)), _lockPath(std::move(lockPath)), _cipher(std::move(cipher)), _ops(std::move(ops)),
      _reader(std::make_shared<BoxFileReader>(_path, _ops, _cipher ? _cipher->calculateKeyCrc() : 0)), _lockFd(lockFd)
{
}

StorageBackendVm::~StorageBackendVm()
{
    if (_fd >= 0 || _lockFd >= 0)
        close();
}

QString StorageBackendVm::tailPath() const { return withExtension(_path, QStringLiteral(".kestotail")); }
QString StorageBackendVm::compactionPath() const { return withExtension(_path, QStringLiteral(".kestoc")); }

void StorageBackendVm::_fail(const QString &what, const QString &path) const
{
    const int error = errno;
    throw KestoError(what + QStringLiteral(" \"") + path + QStringLiteral("\": ") + errnoText(), KestoError::Kind::Io,
                     error);
}

void StorageBackendVm::open()
{
    _fd = _ops->open(_path, O_RDWR | O_CREAT, kFileMode);
    if (_fd < 0)
        _fail(QStringLiteral("Could not open box file"), _path);
    _writeOffset = _ops->fileSize(_fd);
    if (_writeOffset < 0)
        _fail(QStringLiteral("Could not read the size of box file"), _path);
    _reader->moveTo(_fd);
}

void StorageBackendVm::_closeBoxFd()
{
    // No read may find the descriptor closed, or reused for another file.
    _reader->moveTo(-1);
    if (_replacedFd >= 0) {
        _ops->close(_replacedFd);
        _replacedFd = -1;
    }
    if (_fd >= 0) {
        _ops->close(_fd);
        _fd = -1;
    }
}

namespace {
// A run of whole frames of the file, checked on the pool.
struct DecodePiece
{
    std::shared_ptr<QByteArray> bytes;
    qint64 start = 0;            // file offset of bytes[0]
    std::vector<FramePtr> frames; // in file order
    qint64 stop = -1;            // file offset of the first frame that is not intact
    std::exception_ptr error;    // raised by the frame after the last one checked
};

// Checks and decodes every frame of the piece, or checks it and keeps its value encoded: then the
// value is left in the file (still encrypted, under a cipher) and read from there when asked for.
void decodePiece(DecodePiece &piece, const std::shared_ptr<const FrameDecoding> &decoding,
                 const std::shared_ptr<const KestoCipher> &cipherOwner, const std::shared_ptr<const BoxFileReader> &file)
{
    const KestoCipher *cipher = cipherOwner.get();
    try {
        EncodedFrames keep;
        EncodedFrames *keeping = decoding->keepEncoded ? &keep : nullptr;
        if (keeping) {
            keep.decoding = decoding;
            auto buffer = std::make_shared<EncodedBuffer>();
            buffer->decoding = decoding;
            buffer->file = file;
            buffer->cipher = cipherOwner;
            keep.source = std::move(buffer);
        }
        const QByteArray &bytes = *piece.bytes;
        qint64 at = 0;
        while (at < bytes.size()) {
            const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
            const qint64 length = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
            BinaryReaderImpl reader(bytes.constData() + at, length, decoding->registry);
            FramePtr frame = reader.readFrame(cipher, piece.start + at, keeping);
            if (!frame) {
                piece.stop = piece.start + at;
                return;
            }
            piece.frames.push_back(std::move(frame));
            at += length;
        }
    } catch (...) {
        piece.error = std::current_exception();
    }
}
} // namespace

void StorageBackendVm::initialize(std::shared_ptr<const FrameDecoding> decoding, const std::function<void(FramePtr)> &sink)
{
    _registry = decoding->registry;
    const qint64 size = _ops->fileSize(_fd);
    if (size < 0)
        _fail(QStringLiteral("Could not read the size of box file"), _path);

    // One pass over the file: this thread reads it in pieces cut at frame boundaries (only the
    // lengths are looked at here), the pool checks and decodes the pieces, and their frames are
    // applied here in file order, so the last write of a key wins and reading stops at the same
    // frame as a frame-by-frame pass would. Only a few pieces are in memory at a time.
    const int inFlightLimit = 2 * kestoDecodePool().maxThreadCount() + 1;
    std::deque<std::pair<std::shared_ptr<DecodePiece>, QFuture<void>>> inFlight;
    struct WaitForAll
    {
        std::deque<std::pair<std::shared_ptr<DecodePiece>, QFuture<void>>> &pieces;
        ~WaitForAll()
        {
            for (auto &piece : pieces)
                piece.second.waitForFinished();
        }
    } waitForAll{inFlight};

    qint64 stop = -1;
    bool completeAtStop = false;
    // Applies the oldest piece; false once reading has stopped inside it.
    const auto applyOldest = [&] {
        auto [piece, done] = std::move(inFlight.front());
        inFlight.pop_front();
        done.waitForFinished();
        for (FramePtr &frame : piece->frames)
            sink(std::move(frame));
        if (piece->error)
            std::rethrow_exception(piece->error);
        if (piece->stop >= 0) {
            stop = piece->stop;
            completeAtStop = true;
            return false;
        }
        return true;
    };

    QByteArray carry;      // bytes read past the last whole frame of the previous piece
    qint64 offset = 0;     // file offset of carry[0]
    qint64 scanStop = -1;  // where a length that cannot be a frame's was found
    const std::shared_ptr<const KestoCipher> cipher = _cipher;
    // Values kept encoded are read again from the file when asked for, so the box holds no copy of
    // them: later writes append past them and a compaction moves them to the new file.
    const std::shared_ptr<const BoxFileReader> file = decoding->keepEncoded ? _reader : nullptr;
    while (offset < size) {
        QByteArray bytes = std::move(carry);
        carry = QByteArray();
        qint64 fill = bytes.size();
        qint64 want = std::max<qint64>(kDecodePiece, fill);
        qint64 cut = 0; // end of the whole frames in bytes
        for (;;) {
            // Scan the lengths of what is there.
            while (cut + 4 <= fill) {
                const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + cut);
                const qint64 length = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
                if (length < 8 || length > size - (offset + cut)) {
                    scanStop = offset + cut;
                    break;
                }
                if (cut + length > fill) {
                    // A frame larger than the piece: the piece grows to hold it.
                    if (cut == 0)
                        want = std::max(want, length);
                    break;
                }
                cut += length;
            }
            if (scanStop >= 0 || offset + fill >= size || (cut > 0 && fill >= want))
                break;
            // Read more: to the piece's size, never past the file's end.
            const qint64 target = std::min<qint64>(want, size - offset);
            if (target <= fill)
                break;
            if (bytes.size() < target)
                bytes.resize(target);
            if (readUpTo(*_ops, _fd, bytes.data() + fill, target - fill, offset + fill) != target - fill)
                throw KestoError(QStringLiteral("Could not read box file \"") + _path + QStringLiteral("\"."),
                                 KestoError::Kind::Io);
            fill = target;
        }
        if (cut < fill && scanStop < 0)
            carry = QByteArray(bytes.constData() + cut, fill - cut);
        if (cut > 0) {
            bytes.resize(cut);
            auto piece = std::make_shared<DecodePiece>();
            piece->bytes = std::make_shared<QByteArray>(std::move(bytes));
            piece->start = offset;
            QFuture<void> done =
                QtConcurrent::run(&kestoDecodePool(), [piece, decoding, cipher, file] { decodePiece(*piece, decoding, cipher, file); });
            inFlight.emplace_back(std::move(piece), std::move(done));
            offset += cut;
        }
        if (scanStop >= 0)
            break;
        if (cut == 0) {
            // Fewer than a frame's bytes remain at the end of the file: a torn write.
            scanStop = offset;
            break;
        }
        while (qsizetype(inFlight.size()) >= inFlightLimit) {
            if (!applyOldest())
                break;
        }
        if (stop >= 0)
            break;
    }
    while (stop < 0 && !inFlight.empty()) {
        if (!applyOldest())
            break;
    }
    if (stop < 0)
        stop = scanStop;
    if (stop == -1)
        return;
    if (stop == 0 && completeAtStop) {
        // A whole first frame that fails its check is not a torn write: most likely the box is
        // opened with another key, or without its key. Truncating here would lose every record.
        throw KestoError(QStringLiteral("The box file \"") + _path +
                             QStringLiteral("\" does not match the given encryption key (or its first frame is damaged); "
                                            "it was left unchanged."),
                         KestoError::Kind::Unreadable);
    }
    QByteArray buffer(std::min<qint64>(kReadChunk, std::max<qint64>(size - stop, 16)), Qt::Uninitialized);
    qInfo().noquote() << "Recovering corrupted box.";
    // Keep what is cut off beside the box, so nothing is destroyed without a trace: every
    // recovery in a file of its own, never over the tail an earlier recovery kept.
    QString tail;
    int tfd = -1;
    for (int n = 1; tfd < 0; ++n) {
        tail = n == 1 ? tailPath() : tailPath() + QLatin1Char('.') + QString::number(n);
        tfd = _ops->open(tail, O_WRONLY | O_CREAT | O_EXCL, kFileMode);
        if (tfd < 0 && errno != EEXIST)
            _fail(QStringLiteral("Could not save the damaged tail of the box to"), tail);
    }
    try {
        for (qint64 at = stop; at < size;) {
            const qint64 n = std::min<qint64>(buffer.size(), size - at);
            if (readUpTo(*_ops, _fd, buffer.data(), n, at) != n)
                throw KestoError(QStringLiteral("Could not read box file \"") + _path + QStringLiteral("\"."),
                                 KestoError::Kind::Io);
            writeAll(*_ops, tfd, buffer.constData(), n, at - stop);
            at += n;
        }
        if (_ops->fsync(tfd) != 0)
            _fail(QStringLiteral("Could not flush"), tail);
    } catch (...) {
        _ops->close(tfd);
        _ops->unlink(tail);
        throw;
    }
    _ops->close(tfd);
    if (_ops->ftruncate(_fd, stop) != 0)
        _fail(QStringLiteral("Could not truncate box file"), _path);
    _ops->fsync(_fd);
    _writeOffset = stop;
    _recoveredTail = tail;
    qInfo().noquote() << "The damaged tail of the box (" + QString::number(size - stop) + " bytes from offset "
                             + QString::number(stop) + ") was kept in " + tail;
}

qint64 StorageBackendVm::writeFrames(QByteArrayView bytes)
{
    if (_broken)
        throw KestoError(QStringLiteral("The box file \"") + _path + QStringLiteral("\" ") + _brokenReason +
                         QStringLiteral("; reopen the box."));
    if (_fd < 0)
        throw KestoError(QStringLiteral("Box has already been closed."));
    const qint64 start = _writeOffset;
    // Another program may have cut the file while the box was open. Appending where the file
    // ended before would leave a hole that the next opening stops at, and this batch, told it
    // was written, would be lost with it: the write fails instead, as do all later ones.
    const qint64 size = _ops->fileSize(_fd);
    if (size >= 0 && size < start) {
        _broken = true;
        _brokenReason = QStringLiteral("was cut to %1 of its %2 bytes by another program").arg(size).arg(start);
        throw KestoError(QStringLiteral("Could not write to box file \"") + _path + QStringLiteral("\": it ") +
                             _brokenReason + QStringLiteral("; reopen the box."),
                         KestoError::Kind::Io, EIO);
    }
    try {
        writeAll(*_ops, _fd, bytes.data(), bytes.size(), start);
    } catch (const KestoError &e) {
        // Cut off whatever part of the batch reached the file, so a reopen sees what memory sees.
        if (_ops->ftruncate(_fd, start) != 0) {
            _broken = true;
            _brokenReason = QStringLiteral("could not be restored after a failed write");
        }
        throw KestoError(QStringLiteral("Could not write to box file \"") + _path + QStringLiteral("\": ") + e.message(),
                         KestoError::Kind::Io, e.osError());
    }
    _writeOffset = start + bytes.size();
    return start;
}

void StorageBackendVm::truncateTo(qint64 offset)
{
    if (_fd < 0 || offset >= _writeOffset)
        return;
    // A file cut shorter still by another program is not grown back with zeros.
    const qint64 size = _ops->fileSize(_fd);
    if ((size >= 0 && size < offset) || _ops->ftruncate(_fd, offset) != 0) {
        _broken = true;
        if (_brokenReason.isEmpty())
            _brokenReason = QStringLiteral("could not be restored after a failed write");
        return;
    }
    _writeOffset = offset;
}

std::vector<qint64> StorageBackendVm::compact(const std::vector<FramePtr> &frames)
{
    if (_broken || _fd < 0)
        throw KestoError(QStringLiteral("Could not compact box: the box file is not usable."));
    const QString cpath = compactionPath();
    const int cfd = _ops->open(cpath, O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
    if (cfd < 0)
        _fail(QStringLiteral("Could not create compaction file"), cpath);

    std::vector<qint64> offsets;
    offsets.reserve(frames.size());
    try {
        QByteArray in;
        qint64 inStart = 0, inLength = 0;
        QByteArray out;
        out.reserve(kBufferSize * 2);
        qint64 outOffset = 0;
        for (const FramePtr &f : frames) {
            const qint64 off = f->offset, len = f->length;
            if (off < inStart || off + len > inStart + inLength) {
                const qint64 want = std::max(kBufferSize, len);
                if (in.size() < want)
                    in.resize(want);
                inStart = off;
                inLength = readUpTo(*_ops, _fd, in.data(), want, off);
                if (inLength < len)
                    throw KestoError(QStringLiteral("Could not compact box: Unexpected EOF."));
            }
            const char *p = in.constData() + (off - inStart);
            const quint32 stored = quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) |
                                   (quint32(quint8(p[2])) << 16) | (quint32(quint8(p[3])) << 24);
            if (stored != len)
                throw KestoError(QStringLiteral("Could not compact box: a frame is not where the index expects it."));
            offsets.push_back(outOffset + out.size());
            out.append(p, len);
            if (out.size() >= kBufferSize) {
                writeAll(*_ops, cfd, out.constData(), out.size(), outOffset);
                outOffset += out.size();
                out.clear();
            }
        }
        writeAll(*_ops, cfd, out.constData(), out.size(), outOffset);
        if (_ops->fsync(cfd) != 0)
            _fail(QStringLiteral("Could not flush compaction file"), cpath);
    } catch (...) {
        _ops->close(cfd);
        _ops->unlink(cpath);
        throw;
    }
    _ops->close(cfd);
    if (_ops->rename(cpath, _path) != 0) {
        const int saved = errno;
        _ops->unlink(cpath);
        errno = saved;
        _fail(QStringLiteral("Could not replace box file"), _path);
    }
    // From here the new file is the box file. Values left in the file are read from the one it
    // replaced until moveReadsToCompacted, which gives the frames their new offsets.
    if (_ops->fsyncDirectory(QFileInfo(_path).absolutePath()) != 0)
        qWarning().noquote() << "Could not flush the directory of" << _path << ":" << errnoText();
    const int fresh = _ops->open(_path, O_RDWR | O_CREAT, kFileMode);
    const qint64 size = fresh >= 0 ? _ops->fileSize(fresh) : -1;
    if (size < 0) {
        const int error = errno;
        if (fresh >= 0)
            _ops->close(fresh);
        // Appends would go to the replaced file: the box takes no more writes.
        _broken = true;
        errno = error;
        _fail(QStringLiteral("Could not open the compacted box file"), _path);
    }
    _replacedFd = std::exchange(_fd, fresh);
    _writeOffset = size;
    return offsets;
}

void StorageBackendVm::moveReadsToCompacted(const std::function<void()> &renumber)
{
    if (_replacedFd < 0)
        return;
    _reader->moveTo(_fd, renumber);
    // The replaced file's disk space is given back with its last descriptor.
    _ops->close(_replacedFd);
    _replacedFd = -1;
}

void StorageBackendVm::close()
{
    _closeBoxFd();
    if (_lockFd >= 0) {
        // Delete while still holding the lock: another process can never lose its lock file to us.
        _ops->unlink(_lockPath);
        _ops->close(_lockFd);
        _lockFd = -1;
    }
}

BackendManager::BackendManager(std::shared_ptr<KestoFileOps> ops) : _ops(std::move(ops)), _delimiter(QDir::separator()) {}

std::shared_ptr<BackendManager> BackendManager::select() { return std::make_shared<BackendManager>(); }

QString BackendManager::findKestoFileAndCleanUp(const QString &name, const QString &directory)
{
    const QString boxPath = directory + _delimiter + name + QStringLiteral(".kesto");
    const QString compactPath = directory + _delimiter + name + QStringLiteral(".kestoc");
    if (_ops->exists(boxPath)) {
        if (_ops->exists(compactPath))
            _ops->unlink(compactPath);
    } else if (_ops->exists(compactPath)) {
        qInfo().noquote() << "Restoring compacted file.";
        if (_ops->rename(compactPath, boxPath) != 0)
            throw KestoError(QStringLiteral("Could not restore compacted file \"") + compactPath + QStringLiteral("\": ") +
                                 errnoText(),
                             KestoError::Kind::Io);
        _ops->fsyncDirectory(directory);
    } else {
        const int fd = _ops->open(boxPath, O_WRONLY | O_CREAT, kFileMode);
        if (fd < 0)
            throw KestoError(QStringLiteral("Could not create box file \"") + boxPath + QStringLiteral("\": ") + errnoText(),
                             KestoError::Kind::Io);
        _ops->close(fd);
    }
    return boxPath;
}

std::unique_ptr<StorageBackendVm> BackendManager::open(const QString &name, const QString &directoryPath,
                                                       std::shared_ptr<KestoCipher> cipher)
{
    if (directoryPath.isEmpty())
        throw KestoError(QStringLiteral("You need to initialize Kesto or provide a path to store the box."));
    QString directory = directoryPath;
    if (directory.size() > 1 && (directory.endsWith(_delimiter) || directory.endsWith(u'/')))
        directory.chop(1);
    if (!QDir().mkpath(directory))
        throw KestoError(QStringLiteral("Could not create the box directory \"") + directory + QStringLiteral("\"."),
                         KestoError::Kind::Io);

    // The lock comes first: a process that does not hold it never looks at or changes the files.
    const QString lockPath = directory + _delimiter + name + QStringLiteral(".lock");
    int lockFd = -1;
    for (int attempt = 0; attempt < 8 && lockFd < 0; ++attempt) {
        const int fd = _ops->open(lockPath, O_RDWR | O_CREAT, kFileMode);
        if (fd < 0)
            throw KestoError(QStringLiteral("Could not open lock file \"") + lockPath + QStringLiteral("\": ") + errnoText(),
                             KestoError::Kind::Io);
        if (_ops->flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const QString reason = errnoText();
            _ops->close(fd);
            throw KestoError(QStringLiteral("The box \"") + name +
                                 QStringLiteral("\" is already open in another process (lock file \"") + lockPath +
                                 QStringLiteral("\": ") + reason + QStringLiteral(")."),
                             KestoError::Kind::Io, error);
        }
        // The holder before us may have deleted the file between our open and our lock.
        if (!_ops->sameFile(fd, lockPath)) {
            _ops->close(fd);
            continue;
        }
        lockFd = fd;
    }
    if (lockFd < 0)
        throw KestoError(QStringLiteral("Could not lock \"") + lockPath + QStringLiteral("\"."), KestoError::Kind::Io);

    try {
        const QString boxPath = findKestoFileAndCleanUp(name, directory);
        auto backend = std::make_unique<StorageBackendVm>(boxPath, lockPath, lockFd, std::move(cipher), _ops);
        lockFd = -1; // the backend owns it now
        backend->open();
        return backend;
    } catch (...) {
        if (lockFd >= 0) {
            _ops->unlink(lockPath);
            _ops->close(lockFd);
        }
        throw;
    }
}

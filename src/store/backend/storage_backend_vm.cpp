#include "store/backend/storage_backend.h"

#include "store/binary/binary_reader.h"

#include "store/crypto/kesto_cipher.h"
#include "store/kesto_error.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr int kFileMode = 0600; // box files are the user's alone
constexpr qint64 kBufferSize = 64000;
// Reading a box goes through a buffer of this size (a larger frame grows it).
constexpr qint64 kReadChunk = 1 << 20;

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
            throw KestoError(QStringLiteral("Write failed: ") + errnoText(), KestoError::Kind::Io);
        if (n == 0) {
            errno = EIO;
            throw KestoError(QStringLiteral("Write failed: ") + errnoText(), KestoError::Kind::Io);
        }
        data += n;
        count -= n;
        offset += n;
    }
}

qint64 readUpTo(KestoFileOps &ops, int fd, char *data, qint64 count, qint64 offset)
{
    qint64 total = 0;
    while (total < count) {
        const qint64 n = ops.pread(fd, data + total, count - total, offset + total);
        if (n < 0)
            throw KestoError(QStringLiteral("Read failed: ") + errnoText(), KestoError::Kind::Io);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}
} // namespace

StorageBackendVm::StorageBackendVm(QString boxPath, QString lockPath, int lockFd, std::shared_ptr<KestoCipher> cipher,
                                   std::shared_ptr<KestoFileOps> ops)
    : _path(std::move(boxPath)), _lockPath(std::move(lockPath)), _cipher(std::move(cipher)), _ops(std::move(ops)),
      _lockFd(lockFd)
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
    throw KestoError(what + QStringLiteral(" \"") + path + QStringLiteral("\": ") + errnoText(), KestoError::Kind::Io);
}

void StorageBackendVm::open()
{
    _fd = _ops->open(_path, O_RDWR | O_CREAT, kFileMode);
    if (_fd < 0)
        _fail(QStringLiteral("Could not open box file"), _path);
    _writeOffset = _ops->fileSize(_fd);
    if (_writeOffset < 0)
        _fail(QStringLiteral("Could not read the size of box file"), _path);
}

void StorageBackendVm::_closeBoxFd()
{
    if (_fd >= 0) {
        _ops->close(_fd);
        _fd = -1;
    }
}

void StorageBackendVm::initialize(const TypeRegistry *registry, const std::function<void(FramePtr)> &sink)
{
    _registry = registry;
    const qint64 size = _ops->fileSize(_fd);
    if (size < 0)
        _fail(QStringLiteral("Could not read the size of box file"), _path);

    // One pass through a small buffer that is reused: the file is never held in memory whole.
    QByteArray buffer(std::min<qint64>(kReadChunk, std::max<qint64>(size, 16)), Qt::Uninitialized);
    qint64 bufferStart = 0; // file offset of buffer[0]
    qint64 bufferFill = 0;  // valid bytes in the buffer
    qint64 offset = 0;      // file offset of the next frame
    // Makes [offset, offset + count) present in the buffer; false when the file ends first.
    const auto ensure = [&](qint64 count) {
        if (offset + count <= bufferStart + bufferFill)
            return true;
        if (offset + count > size)
            return false;
        const qint64 keep = bufferStart + bufferFill - offset;
        if (count > buffer.size())
            buffer.resize(count);
        if (keep > 0)
            std::memmove(buffer.data(), buffer.constData() + (offset - bufferStart), size_t(keep));
        bufferStart = offset;
        bufferFill = std::max<qint64>(keep, 0);
        const qint64 want = std::min<qint64>(buffer.size(), size - offset) - bufferFill;
        if (readUpTo(*_ops, _fd, buffer.data() + bufferFill, want, offset + bufferFill) != want)
            throw KestoError(QStringLiteral("Could not read box file \"") + _path + QStringLiteral("\"."),
                             KestoError::Kind::Io);
        bufferFill += want;
        return true;
    };

    qint64 stop = -1;
    bool completeAtStop = false;
    while (offset < size) {
        if (!ensure(4)) {
            stop = offset;
            break;
        }
        const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData() + (offset - bufferStart));
        const qint64 length = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        if (length < 8 || length > size - offset) {
            stop = offset;
            break;
        }
        ensure(length);
        BinaryReaderImpl reader(buffer.constData() + (offset - bufferStart), length, registry);
        FramePtr frame = reader.readFrame(_cipher.get(), offset);
        if (!frame) {
            stop = offset;
            completeAtStop = true;
            break;
        }
        sink(std::move(frame));
        offset += length;
    }
    if (stop == -1)
        return;
    if (stop == 0 && completeAtStop) {
        // A whole first frame that fails its check is not a torn write: most likely the box is
        // opened with another key, or without its key. Truncating here would lose every record.
        throw KestoError(QStringLiteral("The box file \"") + _path +
                         QStringLiteral("\" does not match the given encryption key (or its first frame is damaged); "
                                        "it was left unchanged."));
    }
    qInfo().noquote() << "Recovering corrupted box.";
    // Keep what is cut off beside the box, so nothing is destroyed without a trace.
    const QString tail = tailPath();
    const int tfd = _ops->open(tail, O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
    if (tfd < 0)
        _fail(QStringLiteral("Could not save the damaged tail of the box to"), tail);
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
        throw;
    }
    _ops->close(tfd);
    if (_ops->ftruncate(_fd, stop) != 0)
        _fail(QStringLiteral("Could not truncate box file"), _path);
    _ops->fsync(_fd);
    _writeOffset = stop;
}

qint64 StorageBackendVm::writeFrames(const QByteArray &bytes)
{
    if (_broken)
        throw KestoError(QStringLiteral("The box file \"") + _path +
                         QStringLiteral("\" could not be restored after a failed write; reopen the box."));
    if (_fd < 0)
        throw KestoError(QStringLiteral("Box has already been closed."));
    const qint64 start = _writeOffset;
    try {
        writeAll(*_ops, _fd, bytes.constData(), bytes.size(), start);
    } catch (const KestoError &e) {
        // Cut off whatever part of the batch reached the file, so a reopen sees what memory sees.
        if (_ops->ftruncate(_fd, start) != 0)
            _broken = true;
        throw KestoError(QStringLiteral("Could not write to box file \"") + _path + QStringLiteral("\": ") + e.message(),
                         KestoError::Kind::Io);
    }
    _writeOffset = start + bytes.size();
    return start;
}

void StorageBackendVm::truncateTo(qint64 offset)
{
    if (_fd < 0 || offset >= _writeOffset)
        return;
    if (_ops->ftruncate(_fd, offset) != 0) {
        _broken = true;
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
    // From here the new file is the box file.
    if (_ops->fsyncDirectory(QFileInfo(_path).absolutePath()) != 0)
        qWarning().noquote() << "Could not flush the directory of" << _path << ":" << errnoText();
    _closeBoxFd();
    try {
        open();
    } catch (...) {
        _broken = true;
        throw;
    }
    return offsets;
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
            const QString reason = errnoText();
            _ops->close(fd);
            throw KestoError(QStringLiteral("The box \"") + name +
                                 QStringLiteral("\" is already open in another process (lock file \"") + lockPath +
                                 QStringLiteral("\": ") + reason + QStringLiteral(")."),
                             KestoError::Kind::Io);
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

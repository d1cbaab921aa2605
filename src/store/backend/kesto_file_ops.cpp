/*
 * Wraps the POSIX file calls behind overridable methods, converting paths to the file system's
 * encoding. open, pread, pwrite and flock repeat when a signal interrupts them; the other calls
 * report their first result. Failures stay in errno for the caller to read at once. pwrite may
 * write less than asked, and only reading has a helper that loops until done.
 */
#include "store/backend/kesto_file_ops.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray native(const QString &path) { return QFile::encodeName(path); }
} // namespace

int KestoFileOps::open(const QString &path, int flags, int mode)
{
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor, and any flock held through it, from passing to a program
        // started later.
        fd = ::open(native(path).constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

qint64 KestoFileOps::pread(int fd, void *buffer, qint64 count, qint64 offset)
{
    ssize_t n;
    do {
        n = ::pread(fd, buffer, static_cast<size_t>(count), offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

qint64 KestoFileOps::pwrite(int fd, const void *buffer, qint64 count, qint64 offset)
{
    ssize_t n;
    do {
        n = ::pwrite(fd, buffer, static_cast<size_t>(count), offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

int KestoFileOps::ftruncate(int fd, qint64 length) { return ::ftruncate(fd, length); }
int KestoFileOps::fsync(int fd) { return ::fsync(fd); }

// Syncing a directory makes renames and new entries in it durable, which syncing the file alone
// does not promise.
int KestoFileOps::fsyncDirectory(const QString &directory)
{
    const int fd = ::open(native(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int r = ::fsync(fd);
    // close may overwrite errno, so the value from fsync is put back after it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return r;
}

int KestoFileOps::rename(const QString &from, const QString &to)
{
    return ::rename(native(from).constData(), native(to).constData());
}

int KestoFileOps::unlink(const QString &path) { return ::unlink(native(path).constData()); }
int KestoFileOps::close(int fd) { return ::close(fd); }

int KestoFileOps::flock(int fd, int operation)
{
    int r;
    do {
        r = ::flock(fd, operation);
    } while (r < 0 && errno == EINTR);
    return r;
}

qint64 KestoFileOps::fileSize(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool KestoFileOps::exists(const QString &path)
{
    struct stat st;
    // Any stat failure counts as absent, an unreadable parent directory included.
    return ::stat(native(path).constData(), &st) == 0;
}

bool KestoFileOps::sameFile(int fd, const QString &path)
{
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || ::stat(native(path).constData(), &b) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

qint64 KestoFileOps::preadFully(int fd, void *buffer, qint64 count, qint64 offset)
{
    qint64 total = 0;
    while (total < count) {
        // Goes through the virtual pread, so a substitute's short reads and failures apply here
        // too. If 60 of 100 bytes arrive, the next call asks for 40 at offset + 60.
        const qint64 n = pread(fd, static_cast<char *>(buffer) + total, count - total, offset + total);
        if (n < 0)
            return -1;
        // Zero means end of file; the caller sees a total below count, not an error.
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

std::shared_ptr<KestoFileOps> KestoFileOps::system()
{
    static auto ops = std::make_shared<KestoFileOps>();
    return ops;
}

#pragma once

#include <QString>

#include <memory>

// The file operations the backend uses, as one seam: tests substitute failing or crashing ones.
// Return values follow POSIX (-1 with errno set on failure).
class KestoFileOps
{
public:
    virtual ~KestoFileOps() = default;

    virtual int open(const QString &path, int flags, int mode);
    virtual qint64 pread(int fd, void *buffer, qint64 count, qint64 offset);
    // Reads until `count` bytes are in or the file ends: the bytes read, or -1 with errno set.
    qint64 preadFully(int fd, void *buffer, qint64 count, qint64 offset);
    virtual qint64 pwrite(int fd, const void *buffer, qint64 count, qint64 offset);
    virtual int ftruncate(int fd, qint64 length);
    virtual int fsync(int fd);
    virtual int fsyncDirectory(const QString &directory);
    virtual int rename(const QString &from, const QString &to);
    virtual int unlink(const QString &path);
    virtual int close(int fd);
    virtual int flock(int fd, int operation);
    virtual qint64 fileSize(int fd);
    virtual bool exists(const QString &path);
    // True when `fd` is still the file at `path` (the lock file was not replaced meanwhile).
    virtual bool sameFile(int fd, const QString &path);

    static std::shared_ptr<KestoFileOps> system();
};

/*
 * Lets store tests run against real files while chosen operations fail on demand. Each override
 * that can fail first asks the hook through check; a nonzero answer goes into errno and the call
 * returns -1, otherwise the base class does the work. Calls that take a descriptor carry no path,
 * so open records one per descriptor and pathOf looks it up under the mutex. Closing never fails
 * by the hook and only forgets the path.
 */
#pragma once

#include "store/backend/kesto_file_ops.h"

#include <QHash>

#include <cerrno>
#include <functional>
#include <mutex>

// File operations with a fault hook: the hook sees each operation ("open", "pread", "pwrite",
// "ftruncate", "fsync", "fsyncDirectory", "rename", "unlink") with the path it concerns and returns
// 0 to let it run or an errno value to fail it.
class TestFileOps : public KestoFileOps
{
public:
    std::function<int(const QString &op, const QString &path)> fault;
    // A failing pwrite first writes half of its bytes, as a full disk may.
    bool partialWrites = false;

    int open(const QString &path, int flags, int mode) override
    {
        if (int e = check("open", path)) {
            errno = e;
            return -1;
        }
        const int fd = KestoFileOps::open(path, flags, mode);
        if (fd >= 0) {
            std::lock_guard lock(_mutex);
            _paths[fd] = path;
        }
        return fd;
    }
    qint64 pread(int fd, void *buffer, qint64 count, qint64 offset) override
    {
        if (int e = check("pread", pathOf(fd))) {
            errno = e;
            return -1;
        }
        return KestoFileOps::pread(fd, buffer, count, offset);
    }
    qint64 pwrite(int fd, const void *buffer, qint64 count, qint64 offset) override
    {
        if (int e = check("pwrite", pathOf(fd))) {
            // A failing write of 5 bytes leaves 2 on disk, yet the caller sees -1 and no short
            // count; a write of 1 byte leaves nothing. errno is set afterwards because the real
            // write may change it.
            if (partialWrites && count > 1)
                KestoFileOps::pwrite(fd, buffer, count / 2, offset);
            errno = e;
            return -1;
        }
        return KestoFileOps::pwrite(fd, buffer, count, offset);
    }
    int ftruncate(int fd, qint64 length) override
    {
        if (int e = check("ftruncate", pathOf(fd))) {
            errno = e;
            return -1;
        }
        return KestoFileOps::ftruncate(fd, length);
    }
    int fsync(int fd) override
    {
        if (int e = check("fsync", pathOf(fd))) {
            errno = e;
            return -1;
        }
        return KestoFileOps::fsync(fd);
    }
    int fsyncDirectory(const QString &directory) override
    {
        if (int e = check("fsyncDirectory", directory)) {
            errno = e;
            return -1;
        }
        return KestoFileOps::fsyncDirectory(directory);
    }
    int rename(const QString &from, const QString &to) override
    {
        if (int e = check("rename", from)) {
            errno = e;
            return -1;
        }
        return KestoFileOps::rename(from, to);
    }
    int unlink(const QString &path) override
    {
        if (int e = check("unlink", path)) {
            errno = e;
            return -1;
        }
        return KestoFileOps::unlink(path);
    }
    int close(int fd) override
    {
        {
            // The entry goes before the descriptor is closed. Once closed, its number can be
            // reused by an open on another thread, and a later removal would drop that file's
            // path.
            std::lock_guard lock(_mutex);
            _paths.remove(fd);
        }
        return KestoFileOps::close(fd);
    }

private:
    // With no hook set, everything runs. The hook is called without the mutex held, so one used
    // from several threads must guard its own state.
    int check(const char *op, const QString &path) { return fault ? fault(QString::fromLatin1(op), path) : 0; }
    QString pathOf(int fd)
    {
        std::lock_guard lock(_mutex);
        // An unrecorded descriptor gives an empty path.
        return _paths.value(fd);
    }
    std::mutex _mutex;
    QHash<int, QString> _paths;
};

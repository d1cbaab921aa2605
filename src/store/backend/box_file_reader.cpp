/*
 * Fetches frames from the box file in as few reads as their offsets allow, then checks each one
 * against what memory knows of it. Reads share a lock that moveTo takes alone, so the descriptor,
 * the offsets and the generation change together. The reader starts without a file, and read
 * throws until moveTo has supplied a descriptor.
 */
#include "store/backend/box_file_reader.h"

#include "store/binary/frame.h"
#include "store/kesto_error.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {
quint32 uint32At(const char *at)
{
    // Least significant byte first, whatever the machine's own order: bytes 10 01 00 00 in hex
    // give 272.
    const auto *p = reinterpret_cast<const unsigned char *>(at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
} // namespace

BoxFileReader::BoxFileReader(QString path, std::shared_ptr<KestoFileOps> ops, quint32 crcStart)
    : _path(std::move(path)), _ops(std::move(ops)), _crcStart(crcStart)
{
}

void BoxFileReader::moveTo(int fd, const std::function<void()> &renumber)
{
    std::unique_lock lock(_mutex);
    // Runs under the exclusive lock, so renumber must not call read or moveTo on this reader,
    // which would deadlock.
    if (renumber)
        renumber();
    _fd = fd;
    _generation.fetch_add(1, std::memory_order_release);
}

bool BoxFileReader::read(std::span<const Frame *const> frames, QByteArray &into, qsizetype *starts,
                         std::optional<quint64> generation) const
{
    qsizetype total = 0;
    for (const Frame *f : frames)
        total += qsizetype(f->length);
    // The buffer only grows, so a reused one may hold old bytes past total.
    if (into.size() < total)
        into.resize(total);
    const auto changed = [this] {
        return KestoError(QStringLiteral("The box file \"") + _path +
                              QStringLiteral("\" no longer holds what the box read from it when it opened: another "
                                             "program cut or rewrote it."),
                          KestoError::Kind::Io);
    };
    {
        std::shared_lock lock(_mutex);
        if (_fd < 0)
            throw KestoError(QStringLiteral("Box has already been closed."));
        if (generation && *generation != _generation.load(std::memory_order_relaxed))
            return false;
        qsizetype at = 0;
        for (size_t i = 0; i < frames.size();) {
            const qint64 offset = frames[i]->offset;
            // Eight bytes are the least that hold the leading length and the trailing CRC checked
            // below.
            if (offset < 0 || frames[i]->length < 8)
                throw changed();
            qint64 length = frames[i]->length;
            size_t next = i + 1;
            // Frames at 100 (length 20), 120 (length 30) and 200 take two reads, 50 bytes at 100
            // and then the third frame; starts becomes 0, 20, 50.
            while (next < frames.size() && frames[next]->offset == offset + length)
                length += frames[next++]->length;
            const qint64 got = _ops->preadFully(_fd, into.data() + at, length, offset);
            if (got < 0) {
                // Saved first, because building the message may change errno.
                const int error = errno;
                throw KestoError(QStringLiteral("Could not read box file \"") + _path + QStringLiteral("\": ") +
                                     QString::fromLocal8Bit(std::strerror(error)),
                                 KestoError::Kind::Io, error);
            }
            if (got < length)
                throw changed();
            for (; i < next; ++i)
                starts[i] = at + qsizetype(frames[i]->offset - offset);
            at += qsizetype(length);
        }
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        const char *frame = into.constData() + starts[i];
        const qint64 length = frames[i]->length;
        // The frame read when the box opened, and whole.
        const quint32 crc = uint32At(frame + length - 4);
        // The CRC is compared with the remembered one as well as recomputed, so an intact but
        // different frame is refused too.
        if (uint32At(frame) != quint32(length) || crc != frames[i]->crc()
            || Crc32::compute(QByteArrayView(frame, length - 4), _crcStart) != crc)
            throw changed();
    }
    return true;
}

#include "store/binary/frame.h"

#include "store/binary/binary_reader.h"

#include <zlib.h>

QString Frame::toString() const
{
    if (deleted)
        return QStringLiteral("Frame.deleted(key: %1, length: %2)").arg(key.toString()).arg(length);
    return QStringLiteral("Frame(key: %1, value: %2, length: %3, offset: %4)")
        .arg(key.toString(), value.toDebugString())
        .arg(length)
        .arg(offset);
}

quint32 Crc32::compute(QByteArrayView bytes, quint32 crc, qsizetype offset, qsizetype length)
{
    if (length < 0)
        length = bytes.size() - offset;
    const auto *p = reinterpret_cast<const Bytef *>(bytes.data()) + offset;
    // zlib takes uInt lengths; feed large buffers in pieces.
    uLong c = crc;
    while (length > 0) {
        const uInt n = length > (1 << 30) ? (1u << 30) : static_cast<uInt>(length);
        c = crc32(c, p, n);
        p += n;
        length -= n;
    }
    return static_cast<quint32>(c);
}

qint64 FrameHelper::framesFromBytes(QByteArrayView bytes, const std::function<void(FramePtr)> &sink,
                                    const TypeRegistry *registry, const KestoCipher *cipher)
{
    BinaryReaderImpl reader(bytes.data(), bytes.size(), registry);
    while (reader.availableBytes() != 0) {
        const qint64 frameOffset = reader.usedBytes();
        FramePtr frame = reader.readFrame(cipher, frameOffset);
        if (!frame)
            return frameOffset;
        sink(std::move(frame));
    }
    return -1;
}

bool FrameHelper::isCompleteFrameAt(QByteArrayView bytes, qint64 offset)
{
    if (bytes.size() - offset < 4)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + offset);
    const qint64 length = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    return length >= 8 && length <= bytes.size() - offset;
}

/*
 * Holds stored frames in memory and puts off decoding their values until they are asked for. A
 * pending frame keeps an `EncodedValue` that points into a memory buffer or the box file; the
 * first `value()` call fetches the plain bytes, decodes them under a lock picked by the frame's
 * address and drops the encoded form. `_pending` tells whether `_encoded` or `_value` is the one
 * to use. The helpers compute checksums and split a run of bytes into frames.
 */
#include "store/binary/frame.h"

#include "store/backend/box_file_reader.h"
#include "store/binary/binary_reader.h"
#include "store/crypto/kesto_cipher.h"

#include <zlib.h>

#include <array>
#include <mutex>

namespace {
// Frames decoded on first use take one of these locks (by address) while they decode, so two
// threads asking for the same value decode it once.
std::mutex &decodeLockOf(const void *frame)
{
    // Different frames can share a lock, such as two whose addresses are 4096 apart, so a second
    // lock must not be taken while one is held.
    static std::array<std::mutex, 64> locks;
    return locks[(reinterpret_cast<quintptr>(frame) >> 6) % locks.size()];
}
} // namespace

Frame::Frame(const Frame &other) { *this = other; }

Frame &Frame::operator=(const Frame &other)
{
    if (this == &other)
        return *this;
    key = other.key;
    deleted = other.deleted;
    length = other.length;
    offset = other.offset;
    // Keeps another thread from decoding `other` halfway through the copy, which could pair an
    // emptied `_encoded` with a set `_pending`. The target itself is not locked.
    std::lock_guard lock(decodeLockOf(&other));
    _value = other._value;
    _encoded = other._encoded;
    _crc = other._crc;
    _pending.store(other._pending.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
}

std::shared_ptr<Frame> Frame::encoded(KestoKey key, EncodedValue encoded, quint32 crc)
{
    auto frame = std::make_shared<Frame>();
    frame->key = std::move(key);
    frame->_crc = crc;
    frame->_encoded = std::move(encoded);
    frame->_pending.store(true, std::memory_order_release);
    return frame;
}

// The view points into `frameBytes` or `scratch`, so it lasts only as long as they stay unchanged.
// `scratch` only grows, which lets one buffer serve many calls.
QByteArrayView EncodedValue::plainInFrame(const char *frameBytes, QByteArray &scratch) const
{
    const char *bytes = frameBytes + at;
    if (!buffer->cipher)
        return QByteArrayView(bytes, size);
    if (scratch.size() < size)
        scratch.resize(size);
    const qsizetype n = buffer->cipher->decrypt(reinterpret_cast<const quint8 *>(bytes), 0, size,
                                                reinterpret_cast<quint8 *>(scratch.data()));
    return QByteArrayView(scratch.constData(), n);
}

QByteArrayView EncodedValue::plain(const Frame &frame, QByteArray &scratch, QByteArray &fileBytes) const
{
    if (!buffer->file)
        return QByteArrayView(buffer->bytes.constData() + at, size);
    // For a file source `at` counts from the start of the frame, not of the file, so the frame is
    // read back first.
    const Frame *one = &frame;
    qsizetype start = 0;
    buffer->file->read({&one, 1}, fileBytes, &start);
    return plainInFrame(fileBytes.constData() + start, scratch);
}

KestoValue Frame::_decode() const
{
    QByteArray scratch, fileBytes;
    const QByteArrayView bytes = _encoded.plain(*this, scratch, fileBytes);
    BinaryReaderImpl reader(bytes.data(), bytes.size(), _encoded.buffer->decoding->registry);
    return reader.read();
}

const KestoValue &Frame::value() const
{
    if (!_pending.load(std::memory_order_acquire))
        return _value;
    // The second check catches a thread that decoded the value while this one waited.
    std::lock_guard lock(decodeLockOf(this));
    if (!_pending.load(std::memory_order_relaxed))
        return _value;
    KestoValue decoded = _decode();
    // This reference lives in the buffer `_encoded` holds, so it must not be used after the reset
    // below. Binding comes before `_pending` is cleared, so no other thread gets an unbound
    // object. If decoding throws, the frame stays pending and a later call tries again.
    const FrameDecoding &decoding = *_encoded.buffer->decoding;
    if (decoding.bind && decoded.type() == KestoValue::Type::Object) {
        if (KestoObject *object = decoded.toObjectHolder().object)
            decoding.bind(*object, key);
    }
    _value = std::move(decoded);
    _encoded = EncodedValue();
    _pending.store(false, std::memory_order_release);
    return _value;
}

EncodedValue Frame::encodedValue() const
{
    std::lock_guard lock(decodeLockOf(this));
    return _pending.load(std::memory_order_relaxed) ? _encoded : EncodedValue();
}

void Frame::keepEncodedInMemory() const
{
    std::lock_guard lock(decodeLockOf(this));
    if (!_pending.load(std::memory_order_relaxed) || !_encoded.buffer->file)
        return;
    QByteArray scratch, fileBytes;
    const QByteArrayView bytes = _encoded.plain(*this, scratch, fileBytes);
    auto buffer = std::make_shared<EncodedBuffer>();
    // A deep copy is needed, as the view may point into the local buffers. The value stays encoded
    // but is now plain bytes starting at 0.
    buffer->bytes = bytes.toByteArray();
    buffer->decoding = _encoded.buffer->decoding;
    const qsizetype size = buffer->bytes.size();
    _encoded = EncodedValue{std::move(buffer), 0, size};
}

QString Frame::toString() const
{
    if (deleted)
        return QStringLiteral("Frame.deleted(key: %1, length: %2)").arg(key.toString()).arg(length);
    return QStringLiteral("Frame(key: %1, value: %2, length: %3, offset: %4)")
        .arg(key.toString(), value().toDebugString())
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
        // Passing the last result back in continues the same checksum, so 2.5 GiB in three pieces
        // gives what one pass would.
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
        // Frames before the bad one have already gone to `sink`; the offset tells where intact
        // data ends. Empty input gives -1.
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
    // Checks the length field only, not the checksum. The minimum of 8 is the length and checksum
    // fields; a 13-byte frame with 12 bytes left is incomplete.
    return length >= 8 && length <= bytes.size() - offset;
}

/*
 * Turns the bytes of box frames back into keys and values, reading little-endian numbers from a
 * buffer it does not own. readFrame is the entry point for a stored record: it checks length and
 * checksum, narrows the reader to the frame's contents, reads the key, then decodes the value
 * through read or walks over it with skipValue. Both dispatch on a leading type byte and recurse
 * for nested values. They share one offset, a limit that bounds checks compare against, and a
 * nesting depth that is carried into the inner reader of a decrypted value. A change to how read
 * consumes a type has to be made in skipValue too.
 */
#include "store/binary/binary_reader.h"

#include "store/binary/frame.h"
#include "store/binary/type_registry.h"
#include "store/box/kesto.h"
#include "store/crypto/kesto_cipher.h"
#include "store/object/kesto_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
[[noreturn]] void notEnough()
{
    throw KestoError(QStringLiteral("Not enough bytes available."), KestoError::Kind::Range);
}

struct DepthGuard
{
    int &depth;
    explicit DepthGuard(int &d) : depth(d)
    {
        // Exactly kKestoMaxNesting levels are accepted. The count is taken back before throwing
        // because the destructor does not run for an object whose constructor threw.
        if (++depth > kKestoMaxNesting) {
            --depth;
            throw KestoError(QStringLiteral("Values are nested too deeply."), KestoError::Kind::Range);
        }
    }
    ~DepthGuard() { --depth; }
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const unsigned char *s, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        quint32 cp;
        // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF, so
        // none of them counts as a lead byte. Example: E2 82 AC starts with cp = 0x02, becomes
        // 0x82 after the second byte and 0x20AC after the third.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid, and testing here keeps the loop
        // below from reading past it.
        if (n - i - 1 < extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte forms need no test, since the lowest lead, C2, already gives 0x80. E0 80 80
        // gives 0 and is refused as overlong; ED A0 80 gives 0xD800 and is refused as a surrogate.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

void checkUtf8(const char *data, qsizetype n)
{
    if (!isValidUtf8(reinterpret_cast<const unsigned char *>(data), n))
        throw KestoError(QStringLiteral("Invalid UTF-8 text."), KestoError::Kind::Format);
}

QString decodeUtf8(const char *data, qsizetype n)
{
    // fromUtf8 would quietly put replacement characters in place of bad bytes, so damaged text has
    // to be refused before the conversion.
    checkUtf8(data, n);
    return QString::fromUtf8(data, n);
}

// Drops the fraction toward zero (2.9 gives 2, -2.9 gives -2) and clamps what a qint64 cannot
// hold. NaN and the infinities throw.
qint64 doubleToInt(double d)
{
    if (!std::isfinite(d))
        throw KestoError(QStringLiteral("Unsupported operation: Infinity or NaN toInt"), KestoError::Kind::Format);
    const double t = std::trunc(d);
    // As a double this literal rounds up to 2^63, the first value that no longer fits. Casting
    // such a value would be undefined behaviour, hence the clamp before the cast.
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}
} // namespace

BinaryReaderImpl::BinaryReaderImpl(const char *data, qsizetype length, const TypeRegistry *registry)
    : _data(data), _length(length), _registry(registry), _limit(length)
{
}

void BinaryReaderImpl::_require(qsizetype bytes) const
{
    // Subtracting from the limit, instead of adding to the offset, cannot overflow for a huge
    // count. The limit may be the end of a frame's contents rather than the end of the buffer.
    if (bytes < 0 || _limit - _offset < bytes)
        notEnough();
}

void BinaryReaderImpl::skip(qsizetype bytes)
{
    _require(bytes);
    _offset += bytes;
}

void BinaryReaderImpl::_limitAvailableBytes(qsizetype bytes)
{
    // Checking against the current limit first means the new one can narrow the window but not
    // widen it.
    _require(bytes);
    _limit = _offset + bytes;
}

int BinaryReaderImpl::readByte()
{
    _require(1);
    return static_cast<unsigned char>(_data[_offset++]);
}

quint32 BinaryReaderImpl::readUint32()
{
    _require(4);
    const auto *p = reinterpret_cast<const unsigned char *>(_data + _offset);
    _offset += 4;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

double BinaryReaderImpl::readDouble()
{
    _require(8);
    const auto *p = reinterpret_cast<const unsigned char *>(_data + _offset);
    // Built from the highest byte down, so the result does not depend on the byte order of the
    // machine; memcpy then reinterprets the bits without breaking aliasing rules.
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    _offset += 8;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Integers are stored as doubles, so those beyond 2^53 in magnitude may not be exact, and a stored
// NaN or infinity throws here.
qint64 BinaryReaderImpl::readInt() { return doubleToInt(readDouble()); }

bool BinaryReaderImpl::readBool() { return readByte() != 0; }

// Reads a stored element count and refuses one the remaining bytes cannot satisfy, so that a
// damaged count does not lead to a huge reserve. With 20 bytes left and 8-byte elements, 20 / 8 =
// 2, so a count of 3 throws. For elements of varying size the callers pass the smallest possible
// encoding: 4 for a string (its length field), 1 for a value (its type byte), 2 for a map entry.
qsizetype BinaryReaderImpl::_readCount(qsizetype elementSize)
{
    const qsizetype count = readUint32();
    // Every element needs at least `elementSize` bytes: check before allocating.
    if (elementSize > 0 && count > (_limit - _offset) / elementSize)
        notEnough();
    return count;
}

QString BinaryReaderImpl::readString(std::optional<qsizetype> byteCount)
{
    // The length is in bytes, not characters. Keys pass it in because theirs is a single byte;
    // otherwise four bytes in front of the text hold it.
    const qsizetype n = byteCount ? *byteCount : static_cast<qsizetype>(readUint32());
    _require(n);
    QString s = decodeUtf8(_data + _offset, n);
    _offset += n;
    return s;
}

QByteArray BinaryReaderImpl::readByteList(std::optional<qsizetype> length)
{
    const qsizetype n = length ? *length : static_cast<qsizetype>(readUint32());
    _require(n);
    // This constructor copies, so the result stays valid after the reader's buffer is gone or
    // reused.
    QByteArray out(_data + _offset, n);
    _offset += n;
    return out;
}

QList<qint64> BinaryReaderImpl::readIntList(std::optional<qsizetype> length)
{
    const qsizetype n = length ? *length : _readCount(8);
    _require(n * 8);
    QList<qint64> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(readInt());
    return out;
}

QList<double> BinaryReaderImpl::readDoubleList(std::optional<qsizetype> length)
{
    const qsizetype n = length ? *length : _readCount(8);
    _require(n * 8);
    QList<double> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(readDouble());
    return out;
}

QList<bool> BinaryReaderImpl::readBoolList(std::optional<qsizetype> length)
{
    const qsizetype n = length ? *length : _readCount(1);
    _require(n);
    QList<bool> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(readBool());
    return out;
}

QStringList BinaryReaderImpl::readStringList(std::optional<qsizetype> length)
{
    const qsizetype n = length ? *length : _readCount(4);
    QStringList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(readString());
    return out;
}

KestoValueList BinaryReaderImpl::readList(std::optional<qsizetype> length)
{
    DepthGuard guard(_depth);
    const qsizetype n = length ? *length : _readCount(1);
    KestoValueList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(read());
    return out;
}

KestoMap BinaryReaderImpl::readMap(std::optional<qsizetype> length)
{
    DepthGuard guard(_depth);
    const qsizetype n = length ? *length : _readCount(2);
    KestoMap out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        KestoValue k = read();
        KestoValue v = read();
        out.append({std::move(k), std::move(v)});
    }
    return out;
}

std::shared_ptr<KestoListImpl> BinaryReaderImpl::readKestoList()
{
    // The smallest key is a text key of no characters: its type byte and its length byte.
    const qsizetype count = _readCount(2);
    const int nameLength = readByte();
    _require(nameLength);
    // Name bytes become characters one to one (Latin-1), without UTF-8 decoding; skipValue
    // therefore steps over the name without a text check.
    QString name(nameLength, Qt::Uninitialized);
    for (int i = 0; i < nameLength; ++i)
        name[i] = QChar(static_cast<unsigned char>(_data[_offset + i]));
    _offset += nameLength;
    QList<KestoKey> keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        keys.append(readKey());
    // The registry may itself be a KestoImpl, and the list is then tied to that instance. If it is
    // null or of another type, the cast gives null and the global Kesto is used.
    auto *kesto = dynamic_cast<KestoImpl *>(const_cast<TypeRegistry *>(_registry));
    return std::make_shared<KestoListImpl>(kesto ? kesto : &Kesto, name, keys);
}

KestoValue BinaryReaderImpl::read()
{
    const int typeId = readByte();
    switch (typeId) {
    case 0: return KestoValue();
    case 1: return KestoValue(readInt());
    case 2: return KestoValue(readDouble());
    case 3: return KestoValue(readByte() != 0);
    case 4: return KestoValue(readString());
    case 5: return KestoValue(readByteList());
    case 6: return KestoValue(readIntList());
    case 7: return KestoValue(readDoubleList());
    case 8: return KestoValue(readBoolList());
    case 9: return KestoValue(readStringList());
    case 10: return KestoValue(readList());
    case 11: return KestoValue(readMap());
    case 12: return KestoValue(readKestoList());
    default: {
        // Ids 0 to 12 are handled above, so an adapter registered under one of them would not be
        // asked for here.
        const ResolvedAdapter *resolved = _registry ? _registry->findAdapterForTypeId(typeId) : nullptr;
        if (!resolved)
            throw KestoError(QStringLiteral("Cannot read, unknown typeId: ") + QString::number(typeId) +
                             QStringLiteral(". Did you forget to register an adapter?"));
        // An adapter gets this same reader and may call read again, so its values count toward the
        // nesting limit just as lists and maps do.
        DepthGuard guard(_depth);
        return resolved->adapter->readValue(*this);
    }
    }
}

void BinaryReaderImpl::_skipString(std::optional<qsizetype> byteCount)
{
    const qsizetype n = byteCount ? *byteCount : static_cast<qsizetype>(readUint32());
    _require(n);
    checkUtf8(_data + _offset, n);
    _offset += n;
}

// Has to consume the same bytes as readKey: four for a number, or a length byte followed by that
// much checked text.
void BinaryReaderImpl::_skipKey()
{
    const int keyType = readByte();
    if (keyType == 0) {
        skip(4);
        return;
    }
    if (keyType == 1) {
        _skipString(readByte());
        return;
    }
    throw KestoError(QStringLiteral("Unsupported key type. Frame might be corrupted."));
}

// The same checks as read(), in the same order, without building the value.
void BinaryReaderImpl::skipValue()
{
    const int typeId = readByte();
    switch (typeId) {
    case 0: return;
    // Read rather than skipped, because readInt throws on NaN and infinity. Doubles, below, accept
    // any bit pattern and can be stepped over.
    case 1: (void)readInt(); return;
    case 2: skip(8); return;
    case 3: skip(1); return;
    case 4: _skipString(); return;
    case 5: skip(static_cast<qsizetype>(readUint32())); return;
    case 6: {
        const qsizetype n = _readCount(8);
        for (qsizetype i = 0; i < n; ++i)
            (void)readInt();
        return;
    }
    case 7: skip(_readCount(8) * 8); return;
    case 8: skip(_readCount(1)); return;
    case 9: {
        const qsizetype n = _readCount(4);
        for (qsizetype i = 0; i < n; ++i)
            _skipString();
        return;
    }
    case 10: {
        DepthGuard guard(_depth);
        const qsizetype n = _readCount(1);
        for (qsizetype i = 0; i < n; ++i)
            skipValue();
        return;
    }
    case 11: {
        DepthGuard guard(_depth);
        const qsizetype n = _readCount(2);
        // An entry is a key and a value, both written as full values with their own type bytes.
        for (qsizetype i = 0; i < 2 * n; ++i)
            skipValue();
        return;
    }
    case 12: {
        const qsizetype count = _readCount(2);
        skip(readByte());
        for (qsizetype i = 0; i < count; ++i)
            _skipKey();
        return;
    }
    default: {
        const ResolvedAdapter *resolved = _registry ? _registry->findAdapterForTypeId(typeId) : nullptr;
        if (!resolved)
            throw KestoError(QStringLiteral("Cannot read, unknown typeId: ") + QString::number(typeId) +
                             QStringLiteral(". Did you forget to register an adapter?"));
        DepthGuard guard(_depth);
        resolved->adapter->skipValue(*this);
    }
    }
}

KestoKey BinaryReaderImpl::readKey()
{
    const int keyType = readByte();
    if (keyType == 0)
        return KestoKey(readUint32());
    if (keyType == 1) {
        const int n = readByte();
        return KestoKey(readString(n));
    }
    throw KestoError(QStringLiteral("Unsupported key type. Frame might be corrupted."));
}

KestoValue BinaryReaderImpl::readEncrypted(const KestoCipher &cipher, qsizetype length)
{
    _require(length);
    // At least the IV and one block, and whole blocks only.
    if (length < 32 || (length - 16) % 16 != 0)
        throw KestoError(QStringLiteral("Invalid length of an encrypted value."), KestoError::Kind::Argument);
    // Values are decrypted into a buffer the thread keeps, so loading a box does not allocate per
    // frame; only an unusually large value gets a buffer of its own.
    constexpr qsizetype kKeptBuffer = 1 << 16;
    thread_local QByteArray kept;
    QByteArray own;
    QByteArray *buffer = &kept;
    if (length > kKeptBuffer)
        buffer = &own;
    // The kept buffer starts at 4096 bytes or more and is not shrunk, so later small values reuse
    // it.
    if (buffer->size() < length)
        buffer->resize(std::max(length, buffer == &kept ? qsizetype(4096) : length));
    // Taken out while in use, so a nested read on this thread cannot overwrite it.
    QByteArray plain = std::move(*buffer);
    // Puts the buffer back on exceptions too, so a value that fails to decode does not cost the
    // thread its buffer.
    struct GiveBack
    {
        QByteArray &plain, *buffer;
        ~GiveBack() { *buffer = std::move(plain); }
    } giveBack{plain, buffer};
    const qsizetype plainLength = cipher.decrypt(reinterpret_cast<const quint8 *>(_data), _offset, length,
                                                 reinterpret_cast<quint8 *>(plain.data()));
    _offset += length;
    BinaryReaderImpl inner(plain.constData(), plainLength, _registry);
    // The inner reader starts at the current depth; starting from zero would let nesting exceed
    // the limit across an encrypted value.
    inner._depth = _depth;
    return inner.read();
}

// A frame is a four-byte length that counts the whole frame, the key, the value and a four-byte
// checksum. Null means no intact frame starts here: too few bytes, an impossible length or a
// checksum mismatch. A frame that passes the checksum but cannot be decoded throws instead.
// decodePiece relies on the difference: null marks where the intact part of the file ends, while
// an exception is passed on to the caller of initialize.
std::shared_ptr<Frame> BinaryReaderImpl::readFrame(const KestoCipher *cipher, qint64 frameOffset, EncodedFrames *keep)
{
    const qsizetype available = _limit - _offset;
    if (available < 4)
        return nullptr;
    const qsizetype start = _offset;
    const qint64 length = readUint32();
    if (length < 8 || length - 4 > _limit - _offset)
        return nullptr;
    const auto *p = reinterpret_cast<const unsigned char *>(_data + start + length - 4);
    const quint32 storedCrc = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    // The checksum covers the length field but not itself, and is seeded from the key, so a frame
    // written under another key normally fails here, before anything is decrypted.
    const quint32 crc = Crc32::compute(QByteArrayView(_data + start, length - 4), cipher ? cipher->calculateKeyCrc() : 0);
    if (crc != storedCrc)
        return nullptr;

    // Leaves the key and value, without the length field and checksum. A numeric key with a null
    // value makes a frame of 4 + 5 + 1 + 4 = 14 bytes, so 6 remain readable.
    _limitAvailableBytes(length - 8);
    KestoKey key = readKey();
    std::shared_ptr<Frame> frame;
    // Nothing after the key marks a deletion; even a null value would take up its type byte.
    if (availableBytes() == 0) {
        frame = std::make_shared<Frame>(Frame::deletion(std::move(key)));
    } else if (keep && cipher) {
        const qsizetype n = availableBytes();
        if (n < 32 || (n - 16) % 16 != 0)
            throw KestoError(QStringLiteral("Invalid length of an encrypted value."), KestoError::Kind::Argument);
        // A source that can decrypt again keeps the value encrypted where it lies and the value is
        // only checked, in `scratch`; otherwise its plain bytes go to the shared buffer.
        const bool stayEncrypted = keep->source && keep->source->cipher;
        std::shared_ptr<EncodedBuffer> into;
        qsizetype at = 0;
        char *plain = nullptr;
        if (stayEncrypted) {
            if (keep->scratch.size() < n)
                keep->scratch.resize(n);
            plain = keep->scratch.data();
        } else {
            into = keep->plain;
            // Checking the spare capacity first means the resize below need not reallocate and
            // move values already placed in the shared buffer.
            if (!into || into->bytes.capacity() - into->bytes.size() < n) {
                // No room left in the shared buffer: this value gets one of its own.
                into = std::make_shared<EncodedBuffer>();
                into->decoding = keep->decoding;
                into->bytes.reserve(n);
            }
            at = into->bytes.size();
            into->bytes.resize(at + n);
            plain = into->bytes.data() + at;
        }
        const qsizetype plainLength =
            cipher->decrypt(reinterpret_cast<const quint8 *>(_data), _offset, n, reinterpret_cast<quint8 *>(plain));
        BinaryReaderImpl inner(plain, plainLength, _registry);
        inner._depth = _depth;
        // Walks the decrypted bytes so that a malformed value fails now, at loading, and not when
        // it is first asked for.
        inner.skipValue();
        if (stayEncrypted) {
            frame = Frame::encoded(std::move(key), EncodedValue{keep->source, keep->sourceAt + _offset, n}, storedCrc);
        } else {
            // Gives back the room decryption did not use. If 48 encrypted bytes yield 20 plain
            // ones, the buffer grows by 48 and is cut back to 20, and the next value follows
            // directly.
            into->bytes.resize(at + plainLength);
            frame = Frame::encoded(std::move(key), EncodedValue{std::move(into), at, inner.usedBytes()}, storedCrc);
        }
    } else if (keep) {
        // skipValue moves the offset, so the distance it covers is the encoded length of the
        // value.
        const qsizetype at = _offset;
        skipValue();
        frame = Frame::encoded(std::move(key), EncodedValue{keep->source, keep->sourceAt + at, _offset - at}, storedCrc);
    } else {
        frame = std::make_shared<Frame>(std::move(key), cipher ? readEncrypted(*cipher, availableBytes()) : read());
    }
    frame->length = length;
    frame->offset = frameOffset;
    // Jumps to the end of the contents even if the value ended earlier or, as when decrypting in
    // place above, the offset was not moved. The limit has to be lifted before stepping over the
    // checksum, which lies outside it.
    _offset = _limit;
    _resetLimit();
    _offset += 4;
    return frame;
}

/*
 * Serialises values, keys and whole frames into one growing buffer, with multi-byte numbers in
 * little-endian order. `_buffer.size()` is the writable space and `_offset` the end of the real
 * data, so room has to be reserved before a raw write. `write` emits a type byte and hands the
 * payload to the matching typed method; lists, maps and adapters come back to it for nested
 * values, with `_depth` bounding the recursion. `writeFrame` puts a key and its value, plain or
 * through `writeEncrypted`, between a length and a checksum.
 */
#include "store/binary/binary_writer.h"

#include "store/binary/frame.h"
#include "store/binary/type_registry.h"
#include "store/crypto/kesto_cipher.h"
#include "store/object/kesto_list.h"

#include <algorithm>
#include <cstring>

namespace {
// Counts one level of list, map or object for as long as it lives, also when an exception unwinds
// the stack. The 64th level is accepted and the 65th throws.
struct DepthGuard
{
    int &depth;
    explicit DepthGuard(int &d) : depth(d)
    {
        if (++depth > kKestoMaxNesting) {
            // No destructor runs after a throwing constructor, so the increment is undone here.
            --depth;
            throw KestoError(QStringLiteral("Values are nested too deeply."), KestoError::Kind::Argument);
        }
    }
    ~DepthGuard() { --depth; }
};

quint32 checkedCount(qsizetype n)
{
    if (n < 0 || static_cast<quint64>(n) > 0xFFFFFFFFull)
        throw KestoError(QStringLiteral("Too many elements to store."), KestoError::Kind::Argument);
    return static_cast<quint32>(n);
}
} // namespace

BinaryWriterImpl::BinaryWriterImpl(const TypeRegistry *registry, qsizetype initialSize)
    : _registry(registry)
{
    _buffer.resize(initialSize);
}

void BinaryWriterImpl::_increaseBufferSize(qsizetype count)
{
    // Smallest power of two at least 2 * (offset + count).
    quint64 n = 2 * static_cast<quint64>(_offset + count) - 1;
    // The shifts set all bits below the highest one: offset 4090 plus count 10 makes 8199, which
    // fills up to 16383 and yields 16384. The sum must be at least 1, as 0 would wrap round to
    // size 0.
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n |= n >> 32;
    _buffer.resize(static_cast<qsizetype>(n + 1));
}

void BinaryWriterImpl::reserveFree(qsizetype count)
{
    if (_buffer.size() - _offset < count)
        _increaseBufferSize(count);
}

void BinaryWriterImpl::_putBytes(const void *data, qsizetype count)
{
    reserveFree(count);
    std::memcpy(_buffer.data() + _offset, data, static_cast<size_t>(count));
    _offset += count;
}

QByteArray BinaryWriterImpl::takeBytes()
{
    _buffer.truncate(_offset);
    QByteArray out = std::move(_buffer);
    _buffer = QByteArray();
    _offset = 0;
    return out;
}

void BinaryWriterImpl::resetBuffer(QByteArray buffer)
{
    // `reserveFree` goes by size, not capacity, so the size is stretched over the whole
    // allocation, with 64 bytes as the minimum.
    buffer.resize(std::max<qsizetype>(buffer.capacity(), 64));
    _buffer = std::move(buffer);
    _offset = 0;
}

void BinaryWriterImpl::writeByte(int byte)
{
    reserveFree(1);
    _buffer.data()[_offset++] = static_cast<char>(byte & 0xFF);
}

void BinaryWriterImpl::writeUint32(quint32 value)
{
    const quint8 b[4] = {quint8(value), quint8(value >> 8), quint8(value >> 16), quint8(value >> 24)};
    _putBytes(b, 4);
}

// Integers share the 8-byte double layout, so they are exact only up to 2^53 in magnitude:
// 9007199254740993 is stored as 9007199254740992.
void BinaryWriterImpl::writeInt(qint64 value) { writeDouble(static_cast<double>(value)); }

void BinaryWriterImpl::writeDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    quint8 b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = quint8(bits >> (8 * i));
    _putBytes(b, 8);
}

void BinaryWriterImpl::writeBool(bool value) { writeByte(value ? 1 : 0); }

void BinaryWriterImpl::writeString(const QString &value, bool writeByteCount)
{
    // Encoded straight into the buffer (at most 3 bytes per UTF-16 unit), the same bytes as
    // QString::toUtf8(): a lone surrogate becomes '?'.
    const qsizetype n = value.size();
    // Reserving the worst case up front keeps `out` valid, since nothing moves the buffer during
    // the loop. A surrogate pair takes 4 bytes, within the 6 allowed for its two units.
    reserveFree(4 + 3 * n);
    const qsizetype start = _offset;
    auto *out = reinterpret_cast<quint8 *>(_buffer.data()) + start + (writeByteCount ? 4 : 0);
    quint8 *const begin = out;
    const char16_t *in = reinterpret_cast<const char16_t *>(value.constData());
    const char16_t *const end = in + n;
    while (in < end) {
        const char16_t c = *in++;
        if (c < 0x80) {
            *out++ = quint8(c);
        } else if (c < 0x800) {
            *out++ = quint8(0xC0 | (c >> 6));
            *out++ = quint8(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && in < end && *in >= 0xDC00 && *in <= 0xDFFF) {
                // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600, written as F0 9F 98
                // 80.
                const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*in++) - 0xDC00);
                *out++ = quint8(0xF0 | (u >> 18));
                *out++ = quint8(0x80 | ((u >> 12) & 0x3F));
                *out++ = quint8(0x80 | ((u >> 6) & 0x3F));
                *out++ = quint8(0x80 | (u & 0x3F));
            } else {
                *out++ = '?';
            }
        } else {
            *out++ = quint8(0xE0 | (c >> 12));
            *out++ = quint8(0x80 | ((c >> 6) & 0x3F));
            *out++ = quint8(0x80 | (c & 0x3F));
        }
    }
    const qsizetype bytes = out - begin;
    if (writeByteCount) {
        // The count is known only after encoding, so it goes into the 4 bytes left free in front.
        // It counts UTF-8 bytes, not characters: "é" gives 2. `_offset` has not moved yet, so a
        // throw here adds nothing to the written data.
        const quint32 count = checkedCount(bytes);
        char *p = _buffer.data() + start;
        p[0] = char(count);
        p[1] = char(count >> 8);
        p[2] = char(count >> 16);
        p[3] = char(count >> 24);
        _offset += 4;
    }
    _offset += bytes;
}

void BinaryWriterImpl::writeByteList(const QByteArray &bytes, bool writeLength)
{
    if (writeLength)
        writeUint32(checkedCount(bytes.size()));
    _putBytes(bytes.constData(), bytes.size());
}

void BinaryWriterImpl::writeIntList(const QList<qint64> &list, bool writeLength)
{
    if (writeLength)
        writeUint32(checkedCount(list.size()));
    // Elements carry no type byte and take 8 bytes each, so one reservation covers the loop.
    reserveFree(list.size() * 8);
    for (qint64 v : list)
        writeInt(v);
}

void BinaryWriterImpl::writeDoubleList(const QList<double> &list, bool writeLength)
{
    if (writeLength)
        writeUint32(checkedCount(list.size()));
    reserveFree(list.size() * 8);
    for (double v : list)
        writeDouble(v);
}

void BinaryWriterImpl::writeBoolList(const QList<bool> &list, bool writeLength)
{
    if (writeLength)
        writeUint32(checkedCount(list.size()));
    reserveFree(list.size());
    for (bool v : list)
        writeBool(v);
}

void BinaryWriterImpl::writeStringList(const QStringList &list, bool writeLength)
{
    if (writeLength)
        writeUint32(checkedCount(list.size()));
    for (const QString &s : list)
        writeString(s);
}

void BinaryWriterImpl::writeList(const KestoValueList &list, bool writeLength)
{
    DepthGuard guard(_depth);
    if (writeLength)
        writeUint32(checkedCount(list.size()));
    for (const KestoValue &v : list)
        write(v);
}

void BinaryWriterImpl::writeMap(const KestoMap &map, bool writeLength)
{
    DepthGuard guard(_depth);
    if (writeLength)
        writeUint32(checkedCount(map.size()));
    // The count is of entries, so a count of 3 is followed by 6 values. Keys go through `write`,
    // not `writeKey`, so each has an ordinary type byte.
    for (const auto &[k, v] : map) {
        write(k);
        write(v);
    }
}

// Stores keys, not the elements themselves: the u32 key count, one byte for the name length, the
// name in Latin-1, then the keys. The name is checked before the first byte goes out, so a bad one
// adds nothing to the buffer.
void BinaryWriterImpl::writeKestoList(const KestoListImpl &constList)
{
    auto &list = const_cast<KestoListImpl &>(constList);
    const QList<KestoKey> keys = list.currentKeys();
    const QString &name = list.boxName();
    if (name.size() > 255)
        throw KestoError(QStringLiteral("Box name of a stored list is longer than 255 characters."),
                         KestoError::Kind::Argument);
    for (QChar c : name) {
        if (c.unicode() > 255)
            throw KestoError(QStringLiteral("Box name of a stored list must be Latin-1."), KestoError::Kind::Argument);
    }
    writeUint32(checkedCount(keys.size()));
    writeByte(static_cast<int>(name.size()));
    for (QChar c : name)
        writeByte(c.unicode());
    for (const KestoKey &k : keys)
        writeKey(k);
}

// `true` becomes 03 01, and "hi" becomes 04 02 00 00 00 68 69. The type bytes are part of the
// stored format, so a number must keep its meaning once data has been written with it.
void BinaryWriterImpl::write(const KestoValue &value)
{
    using T = KestoValue::Type;
    switch (value.type()) {
    case T::Null:
        writeByte(0);
        return;
    case T::Int:
        writeByte(1);
        writeInt(value.toInt());
        return;
    case T::Double:
        writeByte(2);
        writeDouble(value.toDouble());
        return;
    case T::Bool:
        writeByte(3);
        writeBool(value.toBool());
        return;
    case T::String:
        writeByte(4);
        writeString(value.toString());
        return;
    case T::StoredList:
        writeByte(12);
        writeKestoList(*value.toKestoList());
        return;
    case T::Bytes:
        writeByte(5);
        writeByteList(value.toBytes());
        return;
    case T::IntList:
        writeByte(6);
        writeIntList(value.toIntList());
        return;
    case T::DoubleList:
        writeByte(7);
        writeDoubleList(value.toDoubleList());
        return;
    case T::BoolList:
        writeByte(8);
        writeBoolList(value.toBoolList());
        return;
    case T::StringList:
        writeByte(9);
        writeStringList(value.toStringList());
        return;
    case T::List:
        writeByte(10);
        writeList(value.toList());
        return;
    case T::Map:
        writeByte(11);
        writeMap(value.toMap());
        return;
    case T::Object: {
        const KestoObjectHolder &h = value.toObjectHolder();
        // Looked up before anything is written, so an unregistered type, or a writer without a
        // registry, throws without leaving a type byte.
        const ResolvedAdapter *resolved = _registry ? _registry->findAdapterForValue(h) : nullptr;
        if (!resolved)
            throw KestoError(QStringLiteral("Cannot write, unknown type: ") + kestoTypeName(h.type) +
                             QStringLiteral(". Did you forget to register an adapter?"));
        DepthGuard guard(_depth);
        writeByte(resolved->typeId);
        resolved->adapter->writeValue(*this, h);
        return;
    }
    }
}

// The integer key 5 becomes 00 05 00 00 00 and the text key "ab" becomes 01 02 61 62. The length
// byte counts UTF-8 bytes, so the text must stay within 255 of them.
void BinaryWriterImpl::writeKey(const KestoKey &key)
{
    if (key.isNull())
        throw KestoError(QStringLiteral("Key must not be null."), KestoError::Kind::Argument);
    key.validate();
    if (key.isInt()) {
        writeByte(0);
        writeUint32(static_cast<quint32>(key.toInt()));
    } else {
        const QByteArray utf8 = key.toText().toUtf8();
        writeByte(1);
        writeByte(static_cast<int>(utf8.size()));
        _putBytes(utf8.constData(), utf8.size());
    }
}

void BinaryWriterImpl::writeEncrypted(const KestoValue &value, const KestoCipher &cipher)
{
    // The plain bytes go through a buffer the thread keeps (taken while in use, so a nested call
    // gets one of its own); it is wiped after use, as the plain value must not linger.
    constexpr qsizetype kKeptPlainBuffer = 1 << 16;
    thread_local QByteArray keptPlain;
    BinaryWriterImpl plain(_registry, 0);
    plain.resetBuffer(keptPlain.capacity() >= 4096 ? std::move(keptPlain) : QByteArray(4096, Qt::Uninitialized));
    keptPlain = QByteArray();
    plain.write(value);
    const qsizetype n = plain.offset();
    // `encrypt` writes straight into `_buffer` at `_offset`, so room for its largest output must
    // exist before the pointers are taken.
    reserveFree(cipher.maxEncryptedSize(n));
    const qsizetype written = cipher.encrypt(reinterpret_cast<const quint8 *>(plain._buffer.constData()), n,
                                             reinterpret_cast<quint8 *>(_buffer.data()), _offset);
    _offset += written;
    std::memset(plain._buffer.data(), 0, static_cast<size_t>(n));
    // Larger buffers are freed, so one big value does not tie up memory in the thread. A
    // 40000-byte list written from a 4096-byte buffer grows it to 131072, over the 65536 limit.
    if (plain.capacity() <= kKeptPlainBuffer)
        keptPlain = std::move(plain._buffer);
}

qint64 BinaryWriterImpl::writeFrame(const Frame &frame, const KestoCipher *cipher)
{
    const qsizetype start = _offset;
    writeUint32(0);
    writeKey(frame.key);
    if (!frame.deleted) {
        if (cipher)
            writeEncrypted(frame.value(), *cipher);
        else
            write(frame.value());
    }
    // The length counts itself and the checksum: integer key 5 with the value `true` gives 4 + 5 +
    // 2 + 4 = 15, and the same key deleted gives 13.
    const qint64 length = _offset - start + 4;
    if (length > 0xFFFFFFFFll)
        throw KestoError(QStringLiteral("Value is too large to store."), KestoError::Kind::Argument);
    const quint32 l = static_cast<quint32>(length);
    // The pointer is taken only now because writing may have moved the buffer. The length must be
    // filled in first, as the checksum covers it.
    char *p = _buffer.data() + start;
    p[0] = char(l);
    p[1] = char(l >> 8);
    p[2] = char(l >> 16);
    p[3] = char(l >> 24);
    // With a cipher the checksum starts from the key's CRC, which ties the frame to that key as
    // well as to its bytes.
    const quint32 crc = Crc32::compute(QByteArrayView(_buffer.constData() + start, _offset - start),
                                       cipher ? cipher->calculateKeyCrc() : 0);
    writeUint32(crc);
    return length;
}

#pragma once

#include "store/binary/kesto_value.h"

#include <atomic>
#include <functional>

class BoxFileReader;
class Frame;
class KestoCipher;
class KestoObject;
class TypeRegistry;

// How frames are read from a box file: the adapters, whether values are decoded at once or kept
// encoded, and (for those kept) the hook that binds a decoded object to its box and key.
struct FrameDecoding
{
    const TypeRegistry *registry = nullptr;
    bool keepEncoded = false; // values are checked and left encoded while the box opens
    std::function<void(KestoObject &, const KestoKey &)> bind; // may be empty
};

// The encoded values of frames read together, and how to decode them. Each thread reading a box
// fills buffers of its own, so the frames of one share nothing with those of another. The bytes are
// held here, or are left in the box file and read from it again whenever a value is read (then a
// value's offset is from the start of its frame); under a cipher a value left in the file is still
// its IV and ciphertext, decrypted whenever it is read, so a box read back holds no plain copy of
// what it has not decoded.
struct EncodedBuffer
{
    QByteArray bytes;
    std::shared_ptr<const BoxFileReader> file;
    std::shared_ptr<const KestoCipher> cipher; // set only with `file`
    std::shared_ptr<const FrameDecoding> decoding;
};

// The encoded bytes of one value, inside a buffer shared by the frames read with it.
struct EncodedValue
{
    std::shared_ptr<const EncodedBuffer> buffer;
    qsizetype at = 0;
    qsizetype size = 0;

    // The value's plain bytes: where they lie in memory, or read again from the file (`frame` is the
    // frame holding the value; its bytes go to `fileBytes`), decrypted into `scratch` under a cipher.
    QByteArrayView plain(const Frame &frame, QByteArray &scratch, QByteArray &fileBytes) const;
    // The plain bytes of a value left in the file, from its frame's bytes read from there.
    QByteArrayView plainInFrame(const char *frameBytes, QByteArray &scratch) const;
};

// One stored change: a key with its new value, or a deleted key. A frame read from a box file keeps
// its value encoded until the value is first asked for, then keeps the decoded value.
class Frame
{
public:
    Frame() = default;
    Frame(KestoKey key, KestoValue value) : key(std::move(key)), _value(std::move(value)) {}
    Frame(const Frame &other);
    Frame &operator=(const Frame &other);
    static Frame deletion(KestoKey key)
    {
        Frame f;
        f.key = std::move(key);
        f.deleted = true;
        return f;
    }
    // A value frame whose value is decoded from `encoded` when first asked for. The bytes were
    // checked when the frame was read, so only an adapter's own error can surface then; `crc` is
    // the frame's CRC, by which a frame read again from the file is known as the same.
    static std::shared_ptr<Frame> encoded(KestoKey key, EncodedValue encoded, quint32 crc = 0);

    KestoKey key;
    qint64 length = -1; // unset until written or read
    qint64 offset = -1; // -1 until written
    bool deleted = false;

private:
    // Beside `deleted`, so the two flags and the CRC share one word of the frame.
    mutable std::atomic<bool> _pending{false};
    quint32 _crc = 0;

public:
    // The CRC the frame had in the file when it was read with its value kept encoded.
    quint32 crc() const { return _crc; }

    // The value, decoded (and bound, for an object) on first use; an error decoding it is raised
    // again at every use. Safe to call from several threads at once.
    const KestoValue &value() const;
    // Whether the value has been decoded (always, for a frame not read from a file).
    bool isDecoded() const { return !_pending.load(std::memory_order_acquire); }
    // The decoded value, or null while it is still encoded: looks without decoding.
    const KestoValue *decodedValue() const { return isDecoded() ? &_value : nullptr; }
    // The encoded bytes of a value not yet decoded (empty once decoded).
    EncodedValue encodedValue() const;
    // Reads a value still left in the box file into memory, still encoded: for a frame a
    // compaction leaves out of the new file while a walk has still to read it.
    void keepEncodedInMemory() const;

    QString toString() const;
    friend bool operator==(const Frame &a, const Frame &b)
    {
        return a.key == b.key && a.value() == b.value() && a.length == b.length && a.deleted == b.deleted;
    }

private:
    KestoValue _decode() const;

    mutable KestoValue _value;
    mutable EncodedValue _encoded;
};
using FramePtr = std::shared_ptr<Frame>;

struct Crc32
{
    // The CRC-32 of `length` bytes from `offset`, continued from `crc` (zlib's crc32).
    static quint32 compute(QByteArrayView bytes, quint32 crc = 0, qsizetype offset = 0, qsizetype length = -1);
};

struct FrameHelper
{
    // Replays every frame of `bytes` into `sink` and returns -1, or the offset at which reading
    // stopped at a damaged or incomplete frame. Errors inside intact frames propagate.
    static qint64 framesFromBytes(QByteArrayView bytes, const std::function<void(FramePtr)> &sink,
                                  const TypeRegistry *registry, const KestoCipher *cipher);
    // True when a complete frame (its length fits in the buffer) starts at `offset`.
    static bool isCompleteFrameAt(QByteArrayView bytes, qint64 offset);
};

#pragma once

#include "store/binary/kesto_value.h"

#include <functional>

class KestoCipher;
class TypeRegistry;

// One stored change: a key with its new value, or a deleted key.
class Frame
{
public:
    Frame() = default;
    Frame(KestoKey key, KestoValue value) : key(std::move(key)), value(std::move(value)) {}
    static Frame deletion(KestoKey key)
    {
        Frame f;
        f.key = std::move(key);
        f.deleted = true;
        return f;
    }

    KestoKey key;
    KestoValue value;
    bool deleted = false;
    qint64 length = -1; // unset until written or read
    qint64 offset = -1; // -1 until written

    QString toString() const;
    friend bool operator==(const Frame &a, const Frame &b)
    {
        return a.key == b.key && a.value == b.value && a.length == b.length && a.deleted == b.deleted;
    }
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

#pragma once

#include "store/binary/kesto_value.h"

#include <optional>

class Frame;
struct EncodedBuffer;
struct FrameDecoding;
class KestoCipher;
class TypeRegistry;

// What type adapters read with. Every operation checks that enough bytes remain before the limit.
class BinaryReader
{
public:
    virtual ~BinaryReader() = default;

    virtual qsizetype availableBytes() const = 0;
    virtual qsizetype usedBytes() const = 0;
    virtual void skip(qsizetype bytes) = 0;

    virtual int readByte() = 0;
    virtual quint32 readUint32() = 0;
    virtual qint64 readInt() = 0;
    virtual double readDouble() = 0;
    virtual bool readBool() = 0;
    // With no byte count, a u32 count comes first.
    virtual QString readString(std::optional<qsizetype> byteCount = std::nullopt) = 0;
    virtual QByteArray readByteList(std::optional<qsizetype> length = std::nullopt) = 0;
    virtual QList<qint64> readIntList(std::optional<qsizetype> length = std::nullopt) = 0;
    virtual QList<double> readDoubleList(std::optional<qsizetype> length = std::nullopt) = 0;
    virtual QList<bool> readBoolList(std::optional<qsizetype> length = std::nullopt) = 0;
    virtual QStringList readStringList(std::optional<qsizetype> length = std::nullopt) = 0;
    virtual KestoValueList readList(std::optional<qsizetype> length = std::nullopt) = 0;
    virtual KestoMap readMap(std::optional<qsizetype> length = std::nullopt) = 0;
    virtual std::shared_ptr<KestoListImpl> readKestoList() = 0;
    // One type byte and the value it announces.
    virtual KestoValue read() = 0;
    // Steps over one value, raising the errors `read` would raise for its bytes.
    virtual void skipValue() { (void)read(); }
};

// Where readFrame leaves the values it keeps encoded: they stay in `source`, which holds the bytes
// being read or reads them again from the box file, kept alive by the frames. A box with a cipher
// checks each value in `scratch` and leaves it encrypted in a source that can decrypt it again;
// with no such source it appends the plain bytes to `plain`.
struct EncodedFrames
{
    std::shared_ptr<const FrameDecoding> decoding; // for a value that needs a buffer of its own
    std::shared_ptr<EncodedBuffer> plain;          // reserved by the caller; a value that does not fit gets its own
    std::shared_ptr<const EncodedBuffer> source;   // holds the reader's bytes
    qsizetype sourceAt = 0;                        // offset of the reader's first byte in `source` (0 for the file)
    QByteArray scratch;                            // plain bytes of the value being checked
};

class BinaryReaderImpl final : public BinaryReader
{
public:
    // Reads `length` bytes of `data` (all of it when negative) without copying them.
    BinaryReaderImpl(const char *data, qsizetype length, const TypeRegistry *registry);
    BinaryReaderImpl(QByteArrayView bytes, const TypeRegistry *registry)
        : BinaryReaderImpl(bytes.data(), bytes.size(), registry) {}

    qsizetype availableBytes() const override { return _limit - _offset; }
    qsizetype usedBytes() const override { return _offset; }
    void skip(qsizetype bytes) override;

    int readByte() override;
    quint32 readUint32() override;
    qint64 readInt() override;
    double readDouble() override;
    bool readBool() override;
    QString readString(std::optional<qsizetype> byteCount = std::nullopt) override;
    QByteArray readByteList(std::optional<qsizetype> length = std::nullopt) override;
    QList<qint64> readIntList(std::optional<qsizetype> length = std::nullopt) override;
    QList<double> readDoubleList(std::optional<qsizetype> length = std::nullopt) override;
    QList<bool> readBoolList(std::optional<qsizetype> length = std::nullopt) override;
    QStringList readStringList(std::optional<qsizetype> length = std::nullopt) override;
    KestoValueList readList(std::optional<qsizetype> length = std::nullopt) override;
    KestoMap readMap(std::optional<qsizetype> length = std::nullopt) override;
    std::shared_ptr<KestoListImpl> readKestoList() override;
    KestoValue read() override;
    void skipValue() override;

    KestoKey readKey();
    // One frame at the read offset, or none when the bytes there are not a complete, intact frame.
    // With `keep`, the value is checked but left encoded, to be decoded when first asked for.
    std::shared_ptr<Frame> readFrame(const KestoCipher *cipher, qint64 frameOffset, EncodedFrames *keep = nullptr);
    KestoValue readEncrypted(const KestoCipher &cipher, qsizetype length);

    void _limitAvailableBytes(qsizetype bytes);
    void _resetLimit() { _limit = _length; }
    qsizetype offset() const { return _offset; }
    qsizetype length() const { return _length; }

private:
    void _require(qsizetype bytes) const;
    void _skipString(std::optional<qsizetype> byteCount = std::nullopt);
    void _skipKey();
    qsizetype _readCount(qsizetype elementSize);

    const char *_data;
    qsizetype _length;
    const TypeRegistry *_registry;
    qsizetype _limit;
    qsizetype _offset = 0;
    int _depth = 0;
};

// Deepest nesting of lists and maps a reader or writer accepts.
inline constexpr int kKestoMaxNesting = 64;

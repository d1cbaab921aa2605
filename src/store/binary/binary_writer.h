#pragma once

#include "store/binary/kesto_value.h"

#include <QByteArrayView>

class Frame;
class KestoCipher;
class TypeRegistry;

// What type adapters write with. Every operation appends at the write offset.
class BinaryWriter
{
public:
    virtual ~BinaryWriter() = default;

    virtual void writeByte(int byte) = 0;
    virtual void writeUint32(quint32 value) = 0;
    virtual void writeInt(qint64 value) = 0;
    virtual void writeDouble(double value) = 0;
    virtual void writeBool(bool value) = 0;
    virtual void writeString(const QString &value, bool writeByteCount = true) = 0;
    virtual void writeByteList(const QByteArray &bytes, bool writeLength = true) = 0;
    virtual void writeIntList(const QList<qint64> &list, bool writeLength = true) = 0;
    virtual void writeDoubleList(const QList<double> &list, bool writeLength = true) = 0;
    virtual void writeBoolList(const QList<bool> &list, bool writeLength = true) = 0;
    virtual void writeStringList(const QStringList &list, bool writeLength = true) = 0;
    virtual void writeList(const KestoValueList &list, bool writeLength = true) = 0;
    virtual void writeMap(const KestoMap &map, bool writeLength = true) = 0;
    virtual void writeKestoList(const KestoListImpl &list) = 0;
    // Type byte and payload.
    virtual void write(const KestoValue &value) = 0;
    // Shorthand for writing an object through its adapter.
    template <class T>
    void writeObject(const std::shared_ptr<T> &object) { write(KestoValue::fromObject(object)); }
};

class BinaryWriterImpl final : public BinaryWriter
{
public:
    explicit BinaryWriterImpl(const TypeRegistry *registry, qsizetype initialSize = 4096);

    void writeByte(int byte) override;
    void writeUint32(quint32 value) override;
    void writeInt(qint64 value) override;
    void writeDouble(double value) override;
    void writeBool(bool value) override;
    void writeString(const QString &value, bool writeByteCount = true) override;
    void writeByteList(const QByteArray &bytes, bool writeLength = true) override;
    void writeIntList(const QList<qint64> &list, bool writeLength = true) override;
    void writeDoubleList(const QList<double> &list, bool writeLength = true) override;
    void writeBoolList(const QList<bool> &list, bool writeLength = true) override;
    void writeStringList(const QStringList &list, bool writeLength = true) override;
    void writeList(const KestoValueList &list, bool writeLength = true) override;
    void writeMap(const KestoMap &map, bool writeLength = true) override;
    void writeKestoList(const KestoListImpl &list) override;
    void write(const KestoValue &value) override;

    // Frames and encryption.
    void writeKey(const KestoKey &key);
    // Appends one complete frame and returns its length.
    qint64 writeFrame(const Frame &frame, const KestoCipher *cipher = nullptr);
    void writeEncrypted(const KestoValue &value, const KestoCipher &cipher);

    // The bytes written so far (a view, not a copy).
    QByteArrayView toBytes() const { return QByteArrayView(_buffer.constData(), _offset); }
    QByteArray takeBytes();
    // Continues in `buffer` (its allocation reused; its contents dropped) with the offset at 0.
    void resetBuffer(QByteArray buffer);
    qsizetype offset() const { return _offset; }
    qsizetype capacity() const { return _buffer.size(); }
    // Makes sure `count` bytes are free after the write offset.
    void reserveFree(qsizetype count);

private:
    void _increaseBufferSize(qsizetype count);
    void _putBytes(const void *data, qsizetype count);

    const TypeRegistry *_registry;
    QByteArray _buffer;
    qsizetype _offset = 0;
    int _depth = 0;
};

#pragma once

#include "store/binary/type_adapter.h"

#include <QHash>

#include <optional>
#include <typeinfo>

// The common shape of the application's record adapters: a record is written as a
// count of stored fields followed by (field index, value) pairs, and read back by
// index, whatever the order of the pairs.
template<typename T>
class RecordAdapter : public TypeAdapter<T>
{
public:
    int typeId() const override { return _typeId; }

    // Two adapters are equal when they are of the same adapter type.
    bool operator==(const TypeAdapterBase &other) const { return typeid(*this) == typeid(other); }
    size_t hashCode() const { return size_t(_typeId); }

protected:
    explicit RecordAdapter(int typeId) : _typeId(typeId) {}

    using Fields = QHash<int, KestoValue>;

    // The field count, then that many (index, value) pairs; a later pair with the same
    // index replaces an earlier one.
    static Fields readFields(BinaryReader &reader)
    {
        Fields fields;
        const int count = reader.readByte();
        for (int i = 0; i < count; ++i) {
            const int index = reader.readByte();
            fields.insert(index, reader.read());
        }
        return fields;
    }

    // An index that did not occur reads as null; the KestoValue accessors raise the
    // store's type error for null or a value of another kind.
    static KestoValue field(const Fields &fields, int index) { return fields.value(index); }
    static qint64 intField(const Fields &fields, int index) { return field(fields, index).toInt(); }
    static QString textField(const Fields &fields, int index) { return field(fields, index).toString(); }
    static std::optional<QString> nullableTextField(const Fields &fields, int index)
    {
        const KestoValue v = field(fields, index);
        if (v.isNull())
            return std::nullopt;
        return v.toString();
    }
    static QDateTime dateTimeField(const Fields &fields, int index) { return field(fields, index).toDateTime(); }
    template<typename E>
    static QList<E> listField(const Fields &fields, int index)
    {
        return field(fields, index).template toValueList<E>();
    }

    static void writeField(BinaryWriter &writer, int index, const KestoValue &value)
    {
        writer.writeByte(index);
        writer.write(value);
    }
    static KestoValue nullable(const std::optional<QString> &text) { return text ? KestoValue(*text) : KestoValue(); }

private:
    const int _typeId;
};

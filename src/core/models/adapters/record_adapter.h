#pragma once

#include "store/binary/type_adapter.h"

#include <QVarLengthArray>

#include <optional>
#include <utility>
#include <typeinfo>

// The common shape of the application's record adapters: a record is written as a
// count of stored fields followed by (field index, value) pairs, and read back by
// index, whatever the order of the pairs.
template<typename T>
class RecordAdapter : public TypeAdapter<T>
{
public:
    int typeId() const override { return _typeId; }

    // A record is plain (index, value) pairs: stepping over it checks every value's bytes without
    // building the record.
    void skipValue(BinaryReader &reader) override
    {
        const int count = reader.readByte();
        for (int i = 0; i < count; ++i) {
            (void)reader.readByte();
            reader.skipValue();
        }
    }

    // Two adapters are equal when they are of the same adapter type.
    bool operator==(const TypeAdapterBase &other) const { return typeid(*this) == typeid(other); }
    size_t hashCode() const { return size_t(_typeId); }

protected:
    explicit RecordAdapter(int typeId) : _typeId(typeId) {}

    // The fields of one record, by index. A record has a handful of them, so they sit in
    // place (no allocation per record) and are found by a short scan.
    class Fields
    {
    public:
        // A later value for an index replaces the earlier one.
        void insert(int index, KestoValue value)
        {
            for (auto &f : _fields) {
                if (f.first == index) {
                    f.second = std::move(value);
                    return;
                }
            }
            _fields.append({index, std::move(value)});
        }
        KestoValue take(int index)
        {
            for (auto &f : _fields)
                if (f.first == index)
                    return std::exchange(f.second, KestoValue());
            return KestoValue();
        }
        const KestoValue &value(int index) const
        {
            for (const auto &f : _fields)
                if (f.first == index)
                    return f.second;
            static const KestoValue null;
            return null;
        }

    private:
        QVarLengthArray<std::pair<int, KestoValue>, 8> _fields;
    };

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
    static const KestoValue &field(const Fields &fields, int index) { return fields.value(index); }
    static qint64 intField(const Fields &fields, int index) { return field(fields, index).toInt(); }
    static QString textField(const Fields &fields, int index) { return field(fields, index).toString(); }
    static std::optional<QString> nullableTextField(const Fields &fields, int index)
    {
        const KestoValue &v = field(fields, index);
        if (v.isNull())
            return std::nullopt;
        return v.toString();
    }
    static QDateTime dateTimeField(const Fields &fields, int index) { return field(fields, index).toDateTime(); }
    // The records of a list field, moved out of the decoded field (which is left null).
    template<typename E>
    static QList<E> listField(Fields &fields, int index)
    {
        return fields.take(index).template takeValueList<E>();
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

#pragma once

#include "store/binary/binary_reader.h"
#include "store/binary/binary_writer.h"

// The untyped face of an adapter, used by the registry and the value codec.
class TypeAdapterBase
{
public:
    virtual ~TypeAdapterBase() = default;
    virtual int typeId() const = 0;

    virtual const std::type_info &valueType() const = 0;
    virtual bool matchesExactly(const KestoObjectHolder &value) const = 0;
    virtual bool matchesInstance(const KestoObjectHolder &value) const = 0;
    virtual KestoValue readValue(BinaryReader &reader) = 0;
    // Steps over one value, raising the errors reading it would raise for its bytes. An adapter
    // whose layout is made of plain values can do this without building the object.
    virtual void skipValue(BinaryReader &reader) { (void)readValue(reader); }
    virtual void writeValue(BinaryWriter &writer, const KestoObjectHolder &value) = 0;
};

// Writes and reads one stored type T. User adapters have type ids 0 to 223.
template <class T>
class TypeAdapter : public TypeAdapterBase
{
public:
    using ValueType = T;

    virtual T read(BinaryReader &reader) = 0;
    virtual void write(BinaryWriter &writer, const T &object) = 0;

    const std::type_info &valueType() const override { return typeid(T); }
    bool matchesExactly(const KestoObjectHolder &value) const override { return value.type == typeid(T); }
    bool matchesInstance(const KestoObjectHolder &value) const override
    {
        if constexpr (std::is_polymorphic_v<T>)
            return value.object && dynamic_cast<const T *>(value.object) != nullptr;
        else
            return false;
    }
    KestoValue readValue(BinaryReader &reader) override
    {
        return KestoValue::fromObject(std::make_shared<T>(read(reader)));
    }
    void writeValue(BinaryWriter &writer, const KestoObjectHolder &value) override
    {
        if (value.type == typeid(T)) {
            write(writer, *static_cast<const T *>(value.ptr.get()));
            return;
        }
        if constexpr (std::is_polymorphic_v<T>) {
            if (value.object) {
                if (const auto *p = dynamic_cast<const T *>(value.object)) {
                    write(writer, *p);
                    return;
                }
            }
        }
        throw KestoError(QStringLiteral("Value is not of the adapter's type."), KestoError::Kind::Type);
    }
};

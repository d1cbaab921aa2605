#pragma once

#include "store/binary/type_adapter.h"

// Date-time without time zone: milliseconds since the epoch, read back as local time.
class DateTimeAdapter final : public TypeAdapter<DateTimeWithoutTZ>
{
public:
    int typeId() const override { return 16; }
    DateTimeWithoutTZ read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const DateTimeWithoutTZ &value) override;
};

// Big integer: one length byte, then the decimal text.
class BigIntAdapter final : public TypeAdapter<KestoBigInt>
{
public:
    int typeId() const override { return 17; }
    KestoBigInt read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const KestoBigInt &value) override;
};

// Date-time: milliseconds since the epoch and a UTC flag.
class DateTimeWithTimezoneAdapter final : public TypeAdapter<QDateTime>
{
public:
    int typeId() const override { return 18; }
    QDateTime read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const QDateTime &value) override;
};

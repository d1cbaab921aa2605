/*
 * Encodes date-times and big integers as the bytes of a stored value and decodes them again. Each
 * write and its matching read must handle the same fields in the same order, since nothing in
 * these bytes marks where a field begins. The reads refuse bad content with a KestoError:
 * milliseconds out of range, or text that is not a decimal integer.
 */
#include "store/binary/internal_adapters.h"

#include <QTimeZone>

namespace {
// Milliseconds representable as a date-time (about ±275760 years, as the stored format allows).
constexpr qint64 kMaxMillis = 8640000000000000LL;

qint64 checkedMillis(qint64 ms)
{
    // Both limits are themselves allowed: 8640000000000000 passes, 8640000000000001 throws.
    if (ms < -kMaxMillis || ms > kMaxMillis)
        throw KestoError(QStringLiteral("Date-time out of range: %1").arg(ms), KestoError::Kind::Range);
    return ms;
}
} // namespace

DateTimeWithoutTZ DateTimeAdapter::read(BinaryReader &reader)
{
    const qint64 ms = checkedMillis(reader.readInt());
    return DateTimeWithoutTZ{QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)};
}

void DateTimeAdapter::write(BinaryWriter &writer, const DateTimeWithoutTZ &value)
{
    writer.writeInt(value.dateTime.toMSecsSinceEpoch());
}

KestoBigInt BigIntAdapter::read(BinaryReader &reader)
{
    const int n = reader.readByte();
    // The constructor checks the text again, so a length byte of 0 gives an empty text and a
    // format error.
    return KestoBigInt(reader.readString(n));
}

void BigIntAdapter::write(BinaryWriter &writer, const KestoBigInt &value)
{
    const QString &digits = value.toString();
    // One length byte: longer texts would write a frame that can never be read back.
    if (digits.size() > 255)
        throw KestoError(QStringLiteral("Big integers need to have at most 255 digits."), KestoError::Kind::Argument);
    // Characters and bytes agree in number here, because a KestoBigInt holds only ASCII digits and
    // perhaps a minus, which counts towards the 255.
    writer.writeByte(static_cast<int>(digits.size()));
    writer.writeString(digits, false);
}

QDateTime DateTimeWithTimezoneAdapter::read(BinaryReader &reader)
{
    const qint64 ms = checkedMillis(reader.readInt());
    const bool utc = reader.readByte() != 0;
    return QDateTime::fromMSecsSinceEpoch(ms, utc ? Qt::UTC : Qt::LocalTime);
}

void DateTimeWithTimezoneAdapter::write(BinaryWriter &writer, const QDateTime &value)
{
    writer.writeInt(value.toMSecsSinceEpoch());
    // Only UTC is marked; a date-time with another offset or zone keeps its instant but reads back
    // as local time.
    writer.writeBool(value.timeSpec() == Qt::UTC);
}

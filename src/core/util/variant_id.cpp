/*
 * Turns a QVariant into an id according to its stored type; toBoxKey then narrows that result to
 * the box's integer key range.
 */
#include "core/util/variant_id.h"

#include "store/binary/kesto_value.h"

#include <cmath>
#include <limits>

namespace variant_id {

std::optional<qint64> toId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // A larger value would turn negative in the cast to qint64.
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        constexpr double kExact = 9007199254740992.0; // 2^53
        const double v = value.toDouble();
        // Tested before the cast, which is undefined for NaN and infinity: 5.0 gives 5, 5.5 gives
        // nothing.
        if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) > kExact)
            return std::nullopt;
        return qint64(v);
    }
    // Text such as "12" ends here, though toLongLong could convert it.
    default:
        return std::nullopt;
    }
}

std::optional<qint64> toBoxKey(const QVariant &value)
{
    const auto id = toId(value);
    // An id of -1 passes toId but is refused here.
    if (!id || !KestoKey::fitsIntKey(*id))
        return std::nullopt;
    return id;
}

} // namespace variant_id

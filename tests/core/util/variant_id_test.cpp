/*
 * Checks how toId and toBoxKey turn a QVariant into a number or into nullopt, using one table with
 * both expected answers for a value. The box key has the narrower range, 0 to 4294967295, so -1
 * and 4294967296 are ids without being keys.
 */
#include <QVariant>
#include <gtest/gtest.h>

#include "core/util/variant_id.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// An id as QML hands it back: an int while small, a double past 2^31, or
// whatever else a binding happened to hold.
TEST(VariantId, TakesIdsAtTheirFullWidthAndRefusesWhatNamesNoRecord)
{
    using std::nullopt;
    struct Case
    {
        const char *name;
        QVariant value;
        std::optional<qint64> id;
        std::optional<qint64> boxKey;
    };
    // This is above the int limit of 2147483647 but still fits an unsigned 32-bit integer, which
    // lets the uint row hold it.
    const qint64 past31 = 3000000000;
    // 2^60 would fit a qint64, but it lies past 2^53, where a double stops telling neighbouring
    // whole numbers apart, so it is refused.
    const Case cases[] = {
        {"small int", QVariant(42), 42, 42},
        {"zero", QVariant(0), 0, 0},
        {"past 2^31 as a double", QVariant(3000000000.0), past31, past31},
        {"past 2^31 as a 64-bit integer", QVariant(qlonglong(past31)), past31, past31},
        {"past 2^31 as an unsigned int", QVariant(uint(past31)), past31, past31},
        {"the largest key", QVariant(4294967295.0), 4294967295ll, 4294967295ll},
        {"one past the largest key", QVariant(4294967296.0), 4294967296ll, nullopt},
        {"negative", QVariant(-1), -1, nullopt},
        {"a fraction", QVariant(7.5), nullopt, nullopt},
        {"beyond a double's whole numbers", QVariant(std::ldexp(1.0, 60)), nullopt, nullopt},
        {"not a number", QVariant(std::numeric_limits<double>::quiet_NaN()), nullopt, nullopt},
        {"an unsigned 64-bit integer past qint64", QVariant(qulonglong(1) << 63), nullopt, nullopt},
        {"a text", QVariant(QStringLiteral("3000000000")), nullopt, nullopt},
        {"a boolean", QVariant(true), nullopt, nullopt},
        {"null", QVariant::fromValue(nullptr), nullopt, nullopt},
        {"invalid", QVariant(), nullopt, nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(variant_id::toId(c.value), c.id);
        EXPECT_EQ(variant_id::toBoxKey(c.value), c.boxKey);
    }
}

} // namespace

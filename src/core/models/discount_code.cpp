/*
 * Converts a discount code between JSON and its fields, with the same seven keys in both
 * directions.
 */
#include "core/models/discount_code.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

DiscountCode DiscountCode::fromJson(const JsonValue &json)
{
    object(json);
    // Starts from the default values and fills the fields one by one. Each key is required, so the
    // defaults in the header do not stand in for missing data.
    DiscountCode d;
    d.id = requireInt64(json, QStringLiteral("i"));
    d.code = requireString(json, QStringLiteral("c"));
    d.presenterShare = requireInt(json, QStringLiteral("o"));
    d.customerDiscount = requireInt(json, QStringLiteral("b"));
    d.movieSourceAddress = requireString(json, QStringLiteral("m"));
    d.p = requireInt(json, QStringLiteral("p"));
    d.e = requireBool(json, QStringLiteral("e"));
    return d;
}

JsonValue DiscountCode::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("i"), id},
        {QStringLiteral("c"), code},
        {QStringLiteral("o"), presenterShare},
        {QStringLiteral("b"), customerDiscount},
        {QStringLiteral("m"), movieSourceAddress},
        {QStringLiteral("p"), p},
        {QStringLiteral("e"), e},
    });
}

QString DiscountCode::toString() const
{
    return toJson().toMapText();
}

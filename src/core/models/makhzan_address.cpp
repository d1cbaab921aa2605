/*
 * Converts an address record to and from JSON under the keys "o", "c" and "a", and prints that
 * JSON as its text form.
 */
#include "core/models/makhzan_address.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

MakhzanAddress MakhzanAddress::fromJson(const JsonValue &json)
{
    object(json);
    // The address is taken as it arrives, still encrypted and encoded; nothing here decodes it.
    return MakhzanAddress(requireInt64(json, QStringLiteral("o")), requireInt64(json, QStringLiteral("c")),
                          requireString(json, QStringLiteral("a")));
}

JsonValue MakhzanAddress::toJson() const
{
    return JsonValue::object({{QStringLiteral("o"), o}, {QStringLiteral("c"), code}, {QStringLiteral("a"), address}});
}

QString MakhzanAddress::toString() const
{
    return toJson().toMapText();
}

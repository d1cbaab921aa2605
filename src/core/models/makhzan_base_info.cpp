/*
 * Converts the server information to and from JSON, leaving each address in the list to encode and
 * decode itself.
 */
#include "core/models/makhzan_base_info.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

MakhzanBaseInfo MakhzanBaseInfo::fromJson(const JsonValue &json)
{
    object(json);
    // "m" is optional because the server's answer lacks it; once serverAddress is set, toJson
    // writes it under the same key.
    return MakhzanBaseInfo(requireRecordList<MakhzanAddress>(json, QStringLiteral("s")),
                           optionalString(json, QStringLiteral("m")));
}

JsonValue MakhzanBaseInfo::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("s"), recordArray(addresses)},
        {QStringLiteral("m"), serverAddress},
    });
}

QString MakhzanBaseInfo::toString() const
{
    return toJson().toMapText();
}

/*
 * Converts the remote configuration to and from JSON. Reading passes the nested "ms" object to
 * RemoteConfigMessageModel, and writing calls that model's own toJson.
 */
#include "core/models/remote_config_model.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

RemoteConfigModel RemoteConfigModel::fromJson(const JsonValue &json)
{
    object(json);
    // Only the version code and the forced flag are required.
    return RemoteConfigModel(requireInt(json, QStringLiteral("vc")), requireBool(json, QStringLiteral("fu")),
                             optionalString(json, QStringLiteral("um")),
                             optionalRecord<RemoteConfigMessageModel>(json, QStringLiteral("ms")),
                             optionalString(json, QStringLiteral("uu")));
}

JsonValue RemoteConfigModel::toJson() const
{
    // `ms` is tested before use, so an absent message is written as null.
    return JsonValue::object({
        {QStringLiteral("vc"), vc},
        {QStringLiteral("fu"), fu},
        {QStringLiteral("um"), um},
        {QStringLiteral("ms"), ms ? ms->toJson() : JsonValue()},
        {QStringLiteral("uu"), uu},
    });
}

QString RemoteConfigModel::toString() const
{
    return toJson().toMapText();
}

/*
 * Converts the start-up message to and from a JSON object in which only "i" is optional.
 */
#include "core/models/remote_config_message_model.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

RemoteConfigMessageModel RemoteConfigMessageModel::fromJson(const JsonValue &json)
{
    object(json);
    return RemoteConfigMessageModel(requireString(json, QStringLiteral("t")), requireString(json, QStringLiteral("m")),
                                    optionalString(json, QStringLiteral("i")));
}

JsonValue RemoteConfigMessageModel::toJson() const
{
    return JsonValue::object({{QStringLiteral("t"), t}, {QStringLiteral("m"), m}, {QStringLiteral("i"), i}});
}

QString RemoteConfigMessageModel::toString() const
{
    // Unlike toMapText in other models, this gives JSON; another format would change the text the
    // preferences keep.
    return toJson().toJsonString();
}

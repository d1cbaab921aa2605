#include "core/models/remote_config_model.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

RemoteConfigModel RemoteConfigModel::fromJson(const JsonValue &json)
{
    object(json);
    return RemoteConfigModel(requireInt(json, QStringLiteral("vc")), requireBool(json, QStringLiteral("fu")),
                             optionalString(json, QStringLiteral("um")),
                             optionalRecord<RemoteConfigMessageModel>(json, QStringLiteral("ms")),
                             optionalString(json, QStringLiteral("uu")));
}

RemoteConfigModel RemoteConfigModel::fromStored(std::optional<int> vc, std::optional<bool> fu, std::optional<QString> um,
                                                const std::optional<QString> &msText, std::optional<QString> uu,
                                                QString *messageError)
{
    return RemoteConfigModel(vc.value_or(0), fu.value_or(false), std::move(um),
                             RemoteConfigMessageModel::fromStoredText(msText.value_or(QString()), messageError),
                             std::move(uu));
}

JsonValue RemoteConfigModel::toJson() const
{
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

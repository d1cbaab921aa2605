/*
 * Builds a voice from JSON or from a QVariantMap and writes it back to either form. Both readers
 * need "locale" and "name".
 */
#include "core/models/text_to_speech_voice_model.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

TextToSpeechVoiceModel TextToSpeechVoiceModel::fromJson(const JsonValue &json)
{
    object(json);
    return TextToSpeechVoiceModel(requireString(json, QStringLiteral("locale")), requireString(json, QStringLiteral("name")));
}

TextToSpeechVoiceModel TextToSpeechVoiceModel::fromMap(const QVariantMap &map)
{
    auto text = [&](const QString &key) {
        const QVariant v = map.value(key);
        // The value must already be a QString: a number is refused although QVariant could convert
        // it, and a missing key yields an invalid QVariant that is refused too.
        if (v.typeId() != QMetaType::QString)
            throw JsonDecodeError(keyPath(key) + QLatin1String(": required text is missing"));
        return v.toString();
    };
    return TextToSpeechVoiceModel(text(QStringLiteral("locale")), text(QStringLiteral("name")));
}

JsonValue TextToSpeechVoiceModel::toJson() const
{
    return JsonValue::object({{QStringLiteral("locale"), locale}, {QStringLiteral("name"), name}});
}

QVariantMap TextToSpeechVoiceModel::toMap() const
{
    return {{QStringLiteral("locale"), locale}, {QStringLiteral("name"), name}};
}

QString TextToSpeechVoiceModel::toString() const
{
    return toJson().toJsonString();
}

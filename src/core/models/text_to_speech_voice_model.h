#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// A voice of the platform's text-to-speech engine. Its text form is the compact JSON
// of {"locale", "name"}, which the secure store keeps under "text_to_speech_voice".
class TextToSpeechVoiceModel
{
    Q_GADGET
    Q_PROPERTY(QString locale MEMBER locale)
    Q_PROPERTY(QString name MEMBER name)

public:
    QString locale;
    QString name;

    TextToSpeechVoiceModel() = default;
    TextToSpeechVoiceModel(QString locale, QString name) : locale(std::move(locale)), name(std::move(name)) {}

    bool operator==(const TextToSpeechVoiceModel &o) const { return locale == o.locale && name == o.name; }
    bool operator!=(const TextToSpeechVoiceModel &o) const { return !(*this == o); }

    // Reads "locale" and "name" (both required texts) from any object; other keys are ignored.
    static TextToSpeechVoiceModel fromJson(const JsonValue &json);
    // The same from a voice description of the engine (a key-value map).
    static TextToSpeechVoiceModel fromMap(const QVariantMap &map);
    JsonValue toJson() const;
    QVariantMap toMap() const;
    QString toString() const;
};

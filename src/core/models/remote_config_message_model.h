#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

#include <optional>

// The server message shown at start-up. Its text form is its compact JSON text,
// which is what the preferences keep under "RC_MS".
class RemoteConfigMessageModel
{
    Q_GADGET
    Q_PROPERTY(QString t MEMBER t)
    Q_PROPERTY(QString m MEMBER m)
    Q_PROPERTY(QString i READ imageValue)

public:
    // Title.
    QString t;
    // Message text.
    QString m;
    // Address of the image shown above the text.
    std::optional<QString> i;

    RemoteConfigMessageModel() = default;
    RemoteConfigMessageModel(QString t, QString m, std::optional<QString> i = std::nullopt)
        : t(std::move(t)), m(std::move(m)), i(std::move(i)) {}

    static RemoteConfigMessageModel fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    QString imageValue() const { return i.value_or(QString()); }
};

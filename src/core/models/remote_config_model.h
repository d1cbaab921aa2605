#pragma once

#include "core/models/remote_config_message_model.h"

#include <QString>

#include <optional>

// The remote configuration: newest version, forced update, update message and
// address, and the server message.
class RemoteConfigModel
{
public:
    // Newest version code of the application.
    int vc = 0;
    // Whether the update is mandatory.
    bool fu = false;
    // Message of the update dialog.
    std::optional<QString> um;
    std::optional<RemoteConfigMessageModel> ms;
    // Address that the update button opens.
    std::optional<QString> uu;

    RemoteConfigModel() = default;
    RemoteConfigModel(int vc, bool fu, std::optional<QString> um = std::nullopt,
                      std::optional<RemoteConfigMessageModel> ms = std::nullopt, std::optional<QString> uu = std::nullopt)
        : vc(vc), fu(fu), um(std::move(um)), ms(std::move(ms)), uu(std::move(uu)) {}

    static RemoteConfigModel fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

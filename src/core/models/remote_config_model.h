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

    // The configuration as the preferences keep it: "RC_VC" (0 when absent), "RC_FU"
    // (false), "RC_UM" and "RC_UU" as stored (none when absent) and the message's JSON
    // text "RC_MS" (absent, empty or malformed: none; a decoding error is given in
    // `messageError` for the log).
    static RemoteConfigModel fromStored(std::optional<int> vc, std::optional<bool> fu, std::optional<QString> um,
                                        const std::optional<QString> &msText, std::optional<QString> uu,
                                        QString *messageError = nullptr);
    // The texts written for "RC_UM", "RC_MS" and "RC_UU": the empty text for none.
    QString storedUpdateMessage() const { return um.value_or(QString()); }
    QString storedMessageText() const { return ms ? ms->toString() : QString(); }
    QString storedUpdateAddress() const { return uu.value_or(QString()); }
    JsonValue toJson() const;
    QString toString() const;
};

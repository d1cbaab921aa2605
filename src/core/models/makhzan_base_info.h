#pragma once

#include "core/models/makhzan_address.h"

#include <QList>
#include <QString>

#include <optional>

// The movie-source server and its base addresses; kept under key 1 of the box "makhzanBaseInfo".
class MakhzanBaseInfo
{
public:
    // In the order received.
    QList<MakhzanAddress> addresses;
    // The server this information came from; the server's answer does not carry it.
    std::optional<QString> serverAddress;

    MakhzanBaseInfo() = default;
    MakhzanBaseInfo(QList<MakhzanAddress> addresses, std::optional<QString> serverAddress = std::nullopt)
        : addresses(std::move(addresses)), serverAddress(std::move(serverAddress)) {}

    static MakhzanBaseInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

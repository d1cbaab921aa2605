#pragma once

#include "core/util/json/json_value.h"

#include <QString>

// One base address of the movie-source server, RSA-encrypted and Base64-encoded.
class MakhzanAddress
{
public:
    // Carried, stored and re-encoded unchanged.
    int o = 0;
    // A download link whose `addressCode` equals it is completed with this address.
    int code = 0;
    QString address;

    MakhzanAddress() = default;
    MakhzanAddress(int o, int code, QString address) : o(o), code(code), address(std::move(address)) {}

    static MakhzanAddress fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

#pragma once

#include "store/object/kesto_object.h"
#include "core/util/json/json_value.h"

#include <QString>

// One base address of the movie-source server, RSA-encrypted and Base64-encoded.
class MakhzanAddress : public KestoObject
{
public:
    // Carried, stored and re-encoded unchanged.
    qint64 o = 0;
    // A download link whose `addressCode` equals it is completed with this address.
    qint64 code = 0;
    QString address;

    MakhzanAddress() = default;
    MakhzanAddress(qint64 o, qint64 code, QString address) : o(o), code(code), address(std::move(address)) {}

    static MakhzanAddress fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

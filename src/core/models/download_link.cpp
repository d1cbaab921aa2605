/*
 * Converts a download link between JSON and its fields; reading requires all six keys. The address
 * is stored just as received, without decryption.
 */
#include "core/models/download_link.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

DownloadLink DownloadLink::fromJson(const JsonValue &json)
{
    object(json);
    DownloadLink d;
    d.season = requireInt(json, QStringLiteral("a"));
    d.episode = requireInt(json, QStringLiteral("e"));
    d.quality = requireString(json, QStringLiteral("q"));
    d.size = requireString(json, QStringLiteral("s"));
    d.link = requireString(json, QStringLiteral("l"));
    d.addressCode = requireInt64(json, QStringLiteral("t"));
    return d;
}

// Writes the link as it stands at the time of the call, so the output changes once the address has
// been replaced.
JsonValue DownloadLink::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("a"), season},
        {QStringLiteral("e"), episode},
        {QStringLiteral("q"), quality},
        {QStringLiteral("s"), size},
        {QStringLiteral("l"), link},
        {QStringLiteral("t"), addressCode},
    });
}

QString DownloadLink::toString() const
{
    return toJson().toMapText();
}

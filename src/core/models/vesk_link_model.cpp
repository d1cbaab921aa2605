/*
 * Converts a deep link payload to and from a JSON object with the keys code, id, video and image.
 */
#include "core/models/vesk_link_model.h"

#include "core/util/json/json_read.h"

using namespace JsonRead;

VeskLinkModel VeskLinkModel::fromJson(const JsonValue &json)
{
    object(json);
    // A payload with only "code" is enough; the other three stay absent rather than taking a
    // default such as id 0.
    return VeskLinkModel(requireString(json, QStringLiteral("code")), optionalInt64(json, QStringLiteral("id")),
                         optionalString(json, QStringLiteral("video")), optionalString(json, QStringLiteral("image")));
}

JsonValue VeskLinkModel::toJson() const
{
    return JsonValue::object({{QStringLiteral("code"), code},
                              {QStringLiteral("id"), id},
                              {QStringLiteral("video"), video},
                              {QStringLiteral("image"), image}});
}

QString VeskLinkModel::toString() const
{
    return toJson().toMapText();
}

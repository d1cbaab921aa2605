/*
 * Decodes the answers of the account calls and encodes them again under the same keys. Each
 * fromJson() looks at the value as a whole, then reads its fields one by one into a fresh model.
 * Each toString() goes through toJson() and masks by the key set of the request models.
 */
#include "core/models/account_response_models.h"

#include "core/models/account_request_models.h"
#include "core/util/json/json_read.h"

using namespace JsonRead;

ResponseModelLogin ResponseModelLogin::fromJson(const JsonValue &json)
{
    object(json);
    ResponseModelLogin r;
    r.jwtToken = requireString(json, QStringLiteral("jwtToken"));
    r.refreshToken = requireString(json, QStringLiteral("refreshToken"));
    r.id = requireString(json, QStringLiteral("id"));
    r.isNotVerified = requireBool(json, QStringLiteral("isNotVerified"));
    // The only field read as optional here: an answer may come without "m", while the four above
    // are required.
    r.movieSourceAddress = optionalString(json, QStringLiteral("m"));
    return r;
}

JsonValue ResponseModelLogin::toJson() const
{
    return JsonValue::object({{QStringLiteral("jwtToken"), jwtToken},
                              {QStringLiteral("refreshToken"), refreshToken},
                              {QStringLiteral("id"), id},
                              {QStringLiteral("isNotVerified"), isNotVerified},
                              {QStringLiteral("m"), movieSourceAddress}});
}

QString ResponseModelLogin::toString() const
{
    // Masks jwtToken and refreshToken; the id, the verification flag and the movie source stay
    // readable.
    return toJson().toMapText(secretJsonKeys());
}

ResponseModelSignup ResponseModelSignup::fromJson(const JsonValue &json)
{
    object(json);
    ResponseModelSignup r;
    r.id = requireString(json, QStringLiteral("id"));
    return r;
}

JsonValue ResponseModelSignup::toJson() const
{
    return JsonValue::object({{QStringLiteral("id"), id}});
}

QString ResponseModelSignup::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

ResponseModelRefreshAuthToken ResponseModelRefreshAuthToken::fromJson(const JsonValue &json)
{
    object(json);
    ResponseModelRefreshAuthToken r;
    r.jwtToken = requireString(json, QStringLiteral("jwtToken"));
    r.refreshToken = requireString(json, QStringLiteral("refreshToken"));
    return r;
}

JsonValue ResponseModelRefreshAuthToken::toJson() const
{
    // Both keys are in the secret set, so the text form shows neither value.
    return JsonValue::object({{QStringLiteral("jwtToken"), jwtToken}, {QStringLiteral("refreshToken"), refreshToken}});
}

QString ResponseModelRefreshAuthToken::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

/*
 * Encodes the account details as JSON and derives the text form from that, using the key set
 * shared with the request models to mask the token.
 */
#include "core/models/account_info_model.h"

#include "core/models/account_request_models.h"

JsonValue AccountInfoModel::toJson() const
{
    return JsonValue::object({{QStringLiteral("name"), name},
                              {QStringLiteral("mobile"), mobile},
                              {QStringLiteral("email"), email},
                              {QStringLiteral("jwtToken"), jwtToken}});
}

QString AccountInfoModel::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

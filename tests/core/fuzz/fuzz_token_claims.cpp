// libFuzzer target over the access token's claim readers: any text as a token.
#include "core/util/jwt_helper.h"

#include <QDateTime>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString token = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)JWTHelper::decodePayload(token);
    (void)JWTHelper::getPermissions(token);
    (void)JWTHelper::isVerified(token);
    (void)JWTHelper::getEmail(token);
    (void)JWTHelper::getMobile(token);
    (void)JWTHelper::getName(token);
    (void)JWTHelper::getAccountId(token);
    (void)JWTHelper::isExpired(token, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    return 0;
}

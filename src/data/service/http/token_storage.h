#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// The account keys of the secure store, as the token stage and the account
// repositories use them. Writing none deletes the key.
class TokenStorage
{
public:
    virtual ~TokenStorage() = default;
    virtual QFuture<std::optional<QString>> jwtToken() = 0;
    virtual QFuture<std::optional<QString>> refreshToken() = 0;
    virtual QFuture<std::optional<QString>> userId() = 0;
    virtual QFuture<void> setJwtToken(const std::optional<QString> &token) = 0;
    virtual QFuture<void> setRefreshToken(const std::optional<QString> &token) = 0;
    virtual QFuture<void> setUserId(const std::optional<QString> &id) = 0;
    // Deletes the access and then the refresh token; keeps the user identifier.
    virtual QFuture<void> clearAuthToken() = 0;
};

#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// What the token interceptor needs of the secure store.
class TokenStorage
{
public:
    virtual ~TokenStorage() = default;
    virtual QFuture<std::optional<QString>> jwtToken() = 0;
    virtual QFuture<std::optional<QString>> refreshToken() = 0;
    virtual QFuture<void> clearAuthToken() = 0;
};

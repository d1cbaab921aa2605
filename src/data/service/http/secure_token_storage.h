/*
 * Passes each token storage call straight on to a shared secure storage helper, adding no caching
 * or checks.
 */
#pragma once

#include "data/service/http/token_storage.h"
#include "data/shared_preference/secure_storage_helper.h"

#include <memory>

// The account keys of the secure store for the token stage and the repositories.
class SecureTokenStorage : public TokenStorage
{
public:
    // The helper must not be null, since every call dereferences it.
    explicit SecureTokenStorage(std::shared_ptr<SecureStorageHelper> helper) : _helper(std::move(helper)) {}

    QFuture<std::optional<QString>> jwtToken() override { return _helper->jwtToken(); }
    QFuture<std::optional<QString>> refreshToken() override { return _helper->refreshToken(); }
    QFuture<std::optional<QString>> userId() override { return _helper->userId(); }
    QFuture<void> setJwtToken(const std::optional<QString> &token) override { return _helper->setJwtToken(token); }
    QFuture<void> setRefreshToken(const std::optional<QString> &token) override
    {
        return _helper->setRefreshToken(token);
    }
    QFuture<void> setUserId(const std::optional<QString> &id) override { return _helper->setUserId(id); }
    // Does not move the session on by itself; endSession in the base class does that first and
    // then calls this.
    QFuture<void> clearAuthToken() override { return _helper->clearAuthToken(); }

private:
    std::shared_ptr<SecureStorageHelper> _helper;
};

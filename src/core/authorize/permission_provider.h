#pragma once

#include "core/models/account_info_model.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// The stored sign-in could not be read (the secure store did not answer). It
// is no signed-out user: nothing is deleted, and the next question reads the
// store again.
class StoredSignInUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Answers from the stored access token whether the user is authorised (a
// verified account), whether the token carries a permission, and what the
// account's information is. An expired token is refreshed first and the store
// read again, so every answer follows the claims stored after the refresh: a
// refused refresh (tokens deleted) answers false or none, a refresh that could
// not reach the server answers from the kept token.
//
// Core does not link the data layer, so the container hands in the two
// collaborators as calls: the stored-token read and the token repository's
// refresh (whose outcome is not examined; the store tells what it left).
// A missing token answers false or none; a store that cannot be read fails
// the answer with StoredSignInUnreadable, as the token stage fails its request.
class PermissionProvider : public QObject
{
    Q_OBJECT
public:
    using ReadToken = std::function<QFuture<std::optional<QString>>()>;
    using Refresh = std::function<QFuture<void>()>;

    PermissionProvider(ReadToken readToken, Refresh refresh, QObject *parent = nullptr);

    QFuture<bool> isAuthorized();
    QFuture<bool> guarantees(int permission);
    QFuture<std::optional<AccountInfoModel>> getAccountInfo();

    // The stored token, refreshed and read again when it has expired; none when
    // no token is stored. Fails with StoredSignInUnreadable when the store
    // cannot be read.
    QFuture<std::optional<QString>> currentToken();

private:
    QFuture<std::optional<QString>> _read();

    ReadToken _readToken;
    Refresh _refresh;
};

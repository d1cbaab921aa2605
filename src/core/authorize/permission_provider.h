#pragma once

#include "core/models/account_info_model.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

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
// The answers never fail: a store that cannot be read counts as no token.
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
    // no token is stored (or the store cannot be read).
    QFuture<std::optional<QString>> currentToken();

private:
    QFuture<std::optional<QString>> _read();

    ReadToken _readToken;
    Refresh _refresh;
};

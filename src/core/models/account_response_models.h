#pragma once

#include "core/models/either.h"
#include "core/models/failure.h"
#include "core/util/json/json_value.h"

#include <QString>

#include <optional>

// Answers of the account calls, decoded from the envelope's "v". Text forms mask the tokens.

// Answer of login, sign-up verification and password reset.
class ResponseModelLogin
{
public:
    QString jwtToken;
    QString refreshToken;
    QString id;
    // The tokens are stored only when this is false.
    bool isNotVerified = false;
    // "m": the user's movie-source server; when present it is checked and stored.
    std::optional<QString> movieSourceAddress;

    static ResponseModelLogin fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

// Answer of sign-up and forgotten password.
class ResponseModelSignup
{
public:
    QString id;

    static ResponseModelSignup fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

// The new token pair of a token refresh.
class ResponseModelRefreshAuthToken
{
public:
    QString jwtToken;
    QString refreshToken;

    static ResponseModelRefreshAuthToken fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

// What the token refresh returns: a failure, or the new token pair.
using RefreshAuthTokenEither = Either<FailurePtr, ResponseModelRefreshAuthToken>;

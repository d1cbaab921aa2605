/*
 * Declares the asynchronous account operations and, apart from them, the token refresh. Signing up
 * or asking for a forgotten password comes first; the calls that take or resend a verification
 * code have no user parameter, because the implementation reads the identifier stored by that
 * earlier step.
 */
#pragma once

#include "core/models/account_response_models.h"
#include "core/models/result.h"

#include <QFuture>
#include <QString>

class AuthRepository
{
public:
    virtual ~AuthRepository() = default;
    virtual QFuture<Result<ResponseModelLogin>> login(const QString &username, const QString &password) = 0;
    virtual QFuture<Result<ResponseModelSignup>> signup(const QString &name, const QString &username,
                                                        const QString &password, int loginType) = 0;
    virtual QFuture<Result<ResponseModelLogin>> signupVerify(const QString &verifyCode) = 0;
    virtual QFuture<Result<Empty>> resendVerifyCode() = 0;
    virtual QFuture<Result<ResponseModelSignup>> forgetPassword(const QString &username) = 0;
    virtual QFuture<Result<ResponseModelLogin>> resetPassword(const QString &verifyCode, const QString &newPassword) = 0;
    virtual QFuture<Result<Empty>> logout() = 0;
};

// Kept apart from AuthRepository, so code that just needs a fresh token pair does not depend on
// the login operations.
class AuthTokenRepository
{
public:
    virtual ~AuthTokenRepository() = default;
    // Never fails: a refused refresh, missing stored values or a thrown error
    // all come back as a Failure.
    virtual QFuture<RefreshAuthTokenEither> refreshAuthToken() = 0;
};

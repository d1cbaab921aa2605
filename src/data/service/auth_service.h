/*
 * Interfaces for the account calls and, apart from them, for renewing the auth token, so that the
 * renewal can run over a different client.
 */
#pragma once

#include "core/models/account_request_models.h"
#include "core/models/account_response_models.h"
#include "core/models/result.h"

#include <QFuture>

class AuthService
{
public:
    virtual ~AuthService() = default;
    virtual QFuture<Result<ResponseModelLogin>> login(const RequestModelLogin &request) = 0;
    virtual QFuture<Result<ResponseModelSignup>> signup(const RequestModelSignup &request) = 0;
    /* Answers with the model that login gives, not with the one of signup. */
    virtual QFuture<Result<ResponseModelLogin>> signupVerify(const RequestModelSignupVerify &request) = 0;
    virtual QFuture<Result<Empty>> resendVerifyCode(const RequestModelResendVerifyCode &request) = 0;
    /* Shares signup's answer model; resetPassword, like login, gives a ResponseModelLogin. */
    virtual QFuture<Result<ResponseModelSignup>> forgetPassword(const RequestModelForgetPassword &request) = 0;
    virtual QFuture<Result<ResponseModelLogin>> resetPassword(const RequestModelResetPassword &request) = 0;
    virtual QFuture<Result<Empty>> logout(const RequestModelLogout &request) = 0;
};

class AuthTokenService
{
public:
    virtual ~AuthTokenService() = default;
    virtual QFuture<Result<ResponseModelRefreshAuthToken>> refreshAuthToken(const RequestModelRefreshAuthToken &request) = 0;
};

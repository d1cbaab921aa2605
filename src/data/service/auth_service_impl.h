/*
 * Declares the HTTP versions of AuthService and AuthTokenService, two classes because each is
 * built with its own client. Both only keep the pointer they are given, so the client must live as
 * long as the service.
 */
#pragma once

#include "data/service/auth_service.h"

class HttpClient;

// Account calls over the main client.
class AuthServiceImpl : public AuthService
{
public:
    explicit AuthServiceImpl(HttpClient *client);

    QFuture<Result<ResponseModelLogin>> login(const RequestModelLogin &request) override;
    QFuture<Result<ResponseModelSignup>> signup(const RequestModelSignup &request) override;
    QFuture<Result<ResponseModelLogin>> signupVerify(const RequestModelSignupVerify &request) override;
    QFuture<Result<Empty>> resendVerifyCode(const RequestModelResendVerifyCode &request) override;
    QFuture<Result<ResponseModelSignup>> forgetPassword(const RequestModelForgetPassword &request) override;
    QFuture<Result<ResponseModelLogin>> resetPassword(const RequestModelResetPassword &request) override;
    QFuture<Result<Empty>> logout(const RequestModelLogout &request) override;

private:
    HttpClient *_client;
};

// The token refresh over "authDio", which has no token stage of its own.
class AuthTokenServiceImpl : public AuthTokenService
{
public:
    explicit AuthTokenServiceImpl(HttpClient *authDio);

    QFuture<Result<ResponseModelRefreshAuthToken>> refreshAuthToken(const RequestModelRefreshAuthToken &request) override;

private:
    // A refresh sent through a client that itself refreshes tokens could set off another refresh,
    // so this one has to stay apart.
    HttpClient *_client;
};

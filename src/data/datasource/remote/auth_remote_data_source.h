/*
 * Separates callers from the account and token services through two interfaces whose
 * implementations pass each request straight on. Refreshing a token has its own interface and
 * service, so code that only refreshes needs nothing from the account calls. No token or session
 * is kept here: whatever a login or refresh answers with is left to the caller.
 */
#pragma once

#include "data/service/auth_service.h"

#include <memory>

// Forwards each account call to the service unchanged; nothing is caught.
class AuthRemoteDataSource
{
public:
    virtual ~AuthRemoteDataSource() = default;
    virtual QFuture<Result<ResponseModelLogin>> login(const RequestModelLogin &request) = 0;
    virtual QFuture<Result<ResponseModelSignup>> signup(const RequestModelSignup &request) = 0;
    // Answers with the same type as login, whereas signup has an answer type of its own, so the
    // login data of a new account arrives at this step.
    virtual QFuture<Result<ResponseModelLogin>> signupVerify(const RequestModelSignupVerify &request) = 0;
    virtual QFuture<Result<Empty>> resendVerifyCode(const RequestModelResendVerifyCode &request) = 0;
    // Mirrors the sign-up pair: this call answers like signup, and resetPassword answers like
    // login.
    virtual QFuture<Result<ResponseModelSignup>> forgetPassword(const RequestModelForgetPassword &request) = 0;
    virtual QFuture<Result<ResponseModelLogin>> resetPassword(const RequestModelResetPassword &request) = 0;
    virtual QFuture<Result<Empty>> logout(const RequestModelLogout &request) = 0;
};

class AuthRemoteDataSourceImpl : public AuthRemoteDataSource
{
public:
    // The service must not be null, because every call below dereferences it without a check.
    explicit AuthRemoteDataSourceImpl(std::shared_ptr<AuthService> service) : _service(std::move(service)) {}

    // The request is only borrowed for the call; nothing in this layer keeps it alive while the
    // returned future is still running.
    QFuture<Result<ResponseModelLogin>> login(const RequestModelLogin &r) override { return _service->login(r); }
    QFuture<Result<ResponseModelSignup>> signup(const RequestModelSignup &r) override { return _service->signup(r); }
    QFuture<Result<ResponseModelLogin>> signupVerify(const RequestModelSignupVerify &r) override
    {
        return _service->signupVerify(r);
    }
    QFuture<Result<Empty>> resendVerifyCode(const RequestModelResendVerifyCode &r) override
    {
        return _service->resendVerifyCode(r);
    }
    QFuture<Result<ResponseModelSignup>> forgetPassword(const RequestModelForgetPassword &r) override
    {
        return _service->forgetPassword(r);
    }
    QFuture<Result<ResponseModelLogin>> resetPassword(const RequestModelResetPassword &r) override
    {
        return _service->resetPassword(r);
    }
    QFuture<Result<Empty>> logout(const RequestModelLogout &r) override { return _service->logout(r); }

private:
    // Shared, so the service stays alive at least as long as this object.
    std::shared_ptr<AuthService> _service;
};

class AuthTokenRemoteDataSource
{
public:
    virtual ~AuthTokenRemoteDataSource() = default;
    virtual QFuture<Result<ResponseModelRefreshAuthToken>> refreshAuthToken(const RequestModelRefreshAuthToken &request) = 0;
};

class AuthTokenRemoteDataSourceImpl : public AuthTokenRemoteDataSource
{
public:
    // Independent of the account service above; it too must be non-null.
    explicit AuthTokenRemoteDataSourceImpl(std::shared_ptr<AuthTokenService> service) : _service(std::move(service)) {}

    QFuture<Result<ResponseModelRefreshAuthToken>> refreshAuthToken(const RequestModelRefreshAuthToken &r) override
    {
        return _service->refreshAuthToken(r);
    }

private:
    std::shared_ptr<AuthTokenService> _service;
};

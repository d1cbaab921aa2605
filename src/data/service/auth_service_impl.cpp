/*
 * Sends the account requests as JSON posts under /api/client and turns each answer into a Result
 * through fetchResult. Every request follows one pattern: toJson gives the body, and the converter
 * matches the type in the return value, with emptyConverter where that type is Empty.
 * AuthTokenServiceImpl does the same for the token refresh, but over the client it is given for
 * that purpose.
 */
#include "data/service/auth_service_impl.h"

#include "data/service/service_support.h"

using namespace service_support;

AuthServiceImpl::AuthServiceImpl(HttpClient *client)
    : _client(client)
{
}

QFuture<Result<ResponseModelLogin>> AuthServiceImpl::login(const RequestModelLogin &request)
{
    // The body is built before the call returns, so the request object need not live until the
    // answer arrives; this holds for the other posts too.
    return fetchResult<ResponseModelLogin>(_client, postJson(QStringLiteral("/api/client/login"), request.toJson()),
                                           recordConverter<ResponseModelLogin>());
}

QFuture<Result<ResponseModelSignup>> AuthServiceImpl::signup(const RequestModelSignup &request)
{
    return fetchResult<ResponseModelSignup>(_client, postJson(QStringLiteral("/api/client/signup"), request.toJson()),
                                            recordConverter<ResponseModelSignup>());
}

QFuture<Result<ResponseModelLogin>> AuthServiceImpl::signupVerify(const RequestModelSignupVerify &request)
{
    // Parsed as a login answer although the path belongs to signup; the converter and the return
    // type have to change together.
    return fetchResult<ResponseModelLogin>(_client,
                                           postJson(QStringLiteral("/api/client/signupVerify"), request.toJson()),
                                           recordConverter<ResponseModelLogin>());
}

QFuture<Result<Empty>> AuthServiceImpl::resendVerifyCode(const RequestModelResendVerifyCode &request)
{
    // The path is spelled with a capital R, unlike its neighbours.
    return fetchResult<Empty>(_client, postJson(QStringLiteral("/api/client/ResendVerifyCode"), request.toJson()),
                              emptyConverter());
}

QFuture<Result<ResponseModelSignup>> AuthServiceImpl::forgetPassword(const RequestModelForgetPassword &request)
{
    return fetchResult<ResponseModelSignup>(_client,
                                            postJson(QStringLiteral("/api/client/forgetPassword"), request.toJson()),
                                            recordConverter<ResponseModelSignup>());
}

QFuture<Result<ResponseModelLogin>> AuthServiceImpl::resetPassword(const RequestModelResetPassword &request)
{
    return fetchResult<ResponseModelLogin>(_client,
                                           postJson(QStringLiteral("/api/client/resetPassword"), request.toJson()),
                                           recordConverter<ResponseModelLogin>());
}

QFuture<Result<Empty>> AuthServiceImpl::logout(const RequestModelLogout &request)
{
    // Only the request is sent; no locally kept token is cleared here.
    return fetchResult<Empty>(_client, postJson(QStringLiteral("/api/client/logout"), request.toJson()),
                              emptyConverter());
}

AuthTokenServiceImpl::AuthTokenServiceImpl(HttpClient *authDio)
    : _client(authDio)
{
}

QFuture<Result<ResponseModelRefreshAuthToken>>
AuthTokenServiceImpl::refreshAuthToken(const RequestModelRefreshAuthToken &request)
{
    return fetchResult<ResponseModelRefreshAuthToken>(
        _client, postJson(QStringLiteral("/api/client/refreshToken"), request.toJson()),
        recordConverter<ResponseModelRefreshAuthToken>());
}

/*
 * Declares the account and token-refresh repositories on top of a remote source and a token
 * storage. They are separate objects that meet in the storage: login and logout move its session
 * number on, and a running refresh looks at that number to see whether its answer still counts.
 * Give both the same TokenStorage, or a refresh cannot notice a logout.
 */
#pragma once

#include "data/datasource/remote/auth_remote_data_source.h"
#include "data/repository/auth_repository.h"
#include "data/service/http/token_storage.h"

#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>
#include <vector>

class AuthRepositoryImpl : public QObject, public AuthRepository
{
public:
    // Checks and stores the user's movie-source server; its outcome is not examined.
    using CheckMovieSource = std::function<QFuture<void>(const QString &serverAddress)>;

    AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<TokenStorage> storage,
                       CheckMovieSource checkMovieSource, QObject *parent = nullptr);

    QFuture<Result<ResponseModelLogin>> login(const QString &username, const QString &password) override;
    QFuture<Result<ResponseModelSignup>> signup(const QString &name, const QString &username, const QString &password,
                                                int loginType) override;
    QFuture<Result<ResponseModelLogin>> signupVerify(const QString &verifyCode) override;
    QFuture<Result<Empty>> resendVerifyCode() override;
    QFuture<Result<ResponseModelSignup>> forgetPassword(const QString &username) override;
    QFuture<Result<ResponseModelLogin>> resetPassword(const QString &verifyCode, const QString &newPassword) override;
    QFuture<Result<Empty>> logout() override;

private:
    // Identifier, tokens when verified and, when asked, the movie-source check.
    QFuture<Result<ResponseModelLogin>> storeLogin(Result<ResponseModelLogin> answer, bool checkMovieSource);
    // Used after signup and forgetPassword; keeps the identifier that requireUserId returns later.
    QFuture<Result<ResponseModelSignup>> storeUserId(Result<ResponseModelSignup> answer);
    // Fails with an error when no identifier is stored.
    QFuture<QString> requireUserId();

    std::shared_ptr<AuthRemoteDataSource> _remote;
    std::shared_ptr<TokenStorage> _storage;
    // May be empty; storeLogin then skips the check.
    CheckMovieSource _checkMovieSource;
};

class AuthTokenRepositoryImpl : public QObject, public AuthTokenRepository
{
public:
    AuthTokenRepositoryImpl(std::shared_ptr<AuthTokenRemoteDataSource> remote, std::shared_ptr<TokenStorage> storage,
                            QObject *parent = nullptr);

    // Joins a refresh already running instead of starting a second one.
    QFuture<RefreshAuthTokenEither> refreshAuthToken() override;

private:
    // Does one whole refresh and does not look at _waiting. Call it just from refreshAuthToken,
    // which makes sure that no other one is running.
    QFuture<RefreshAuthTokenEither> _refreshOnce();

    std::shared_ptr<AuthTokenRemoteDataSource> _remote;
    std::shared_ptr<TokenStorage> _storage;
    // The callers of the refresh that is running; empty when none runs.
    std::vector<std::shared_ptr<QPromise<RefreshAuthTokenEither>>> _waiting;
};

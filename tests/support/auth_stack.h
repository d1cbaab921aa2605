#pragma once

// The account side as the container wires it, against the fake server on
// loopback: the real secure store (the test session's keyring, under a
// service name of this process), the token repository over "authDio", and
// the permission provider over both. The fake's refresh spends each refresh
// token once and issues an access token with the claims a test chooses.

#include "support/fake_api_server.h"
#include "support/future_wait.h"

#include "core/authorize/permission_provider.h"
#include "data/datasource/remote/auth_remote_data_source.h"
#include "data/repository/auth_repository_impl.h"
#include "data/service/auth_service_impl.h"
#include "data/service/http/http_clients.h"
#include "data/service/http/secure_token_storage.h"
#include "data/shared_preference/secure_credential_store.h"
#include "data/shared_preference/secure_storage_helper.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

struct AuthStack
{
    explicit AuthStack(const QString &serviceTag)
    {
        if (!server.start())
            throw std::runtime_error("no loopback port");
        server.on("POST", "/api/client/refreshToken", [this](const FakeRequest &request) { return refreshReply(request); });
        service = QStringLiteral("vesk-test-%1-%2-%3")
                                    .arg(serviceTag)
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        helper = std::make_shared<SecureStorageHelper>(std::make_shared<SecureCredentialStore>(service));
        storage = std::make_shared<SecureTokenStorage>(helper);
        authDio = http_clients::makeAuthTokenClient(server.baseUrl(), &context);
        repository = std::make_shared<AuthTokenRepositoryImpl>(
            std::make_shared<AuthTokenRemoteDataSourceImpl>(std::make_shared<AuthTokenServiceImpl>(authDio)), storage);
        provider = std::make_shared<PermissionProvider>(
            [h = helper] { return h->jwtToken(); },
            [r = repository] { return r->refreshAuthToken().then([](const RefreshAuthTokenEither &) {}); });
    }
    ~AuthStack() { clear(); }

    // The keyring is one daemon that every test process of the run shares: under the whole
    // suite an answer can take a while. One that does not come, or a failed one, fails the case.
    static constexpr int kKeyringMs = 60000;

    // Stores an access token with the user identifier and the current refresh token.
    void signIn(const QString &jwt)
    {
        wait(helper->setUserId(server.userId), "store the user");
        wait(helper->setRefreshToken(refreshToken), "store the refresh token");
        wait(helper->setJwtToken(jwt), "store the access token");
    }
    void clear()
    {
        wait(helper->setJwtToken(std::nullopt), "clear the access token");
        wait(helper->setRefreshToken(std::nullopt), "clear the refresh token");
        wait(helper->setUserId(std::nullopt), "clear the user");
    }
    std::optional<QString> stored(const QString &key) { return valueOf(helper->read(key), key); }
    // What the keyring itself holds, past the helper's memory.
    std::optional<QString> inKeyring(const QString &key)
    {
        SecureStorageHelper fresh(std::make_shared<SecureCredentialStore>(service));
        return valueOf(fresh.read(key), key);
    }

    enum class Refresh { Issue, Refuse, OutOfReach };
    Refresh refreshMode = Refresh::Issue;
    QJsonObject nextClaims;      // claims of the access token the next refresh issues
    int refreshDelayMs = 0;
    std::optional<QFuture<void>> holdRefresh; // the refresh answers once this has finished
    int refreshes = 0;           // refresh requests received
    int spentSent = 0;           // of them, with a refresh token already spent
    QString refreshToken = QStringLiteral("refresh-a0");
    QString issuedJwt;

    QString service; // of the secure store, this stack's own
    QObject context;
    FakeApiServer server;
    std::shared_ptr<SecureStorageHelper> helper;
    std::shared_ptr<SecureTokenStorage> storage;
    HttpClient *authDio = nullptr;
    std::shared_ptr<AuthTokenRepositoryImpl> repository;
    std::shared_ptr<PermissionProvider> provider;

private:
    static void wait(QFuture<void> f, const char *what)
    {
        if (!waitFor(f, kKeyringMs)) {
            ADD_FAILURE() << "the keyring did not answer in time: " << what;
            return;
        }
        try {
            f.waitForFinished();
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the keyring could not " << what << ": " << error.what();
        }
    }
    // The value read, once the read has finished; none (and a failed case) otherwise.
    static std::optional<QString> valueOf(QFuture<std::optional<QString>> f, const QString &key)
    {
        if (!waitFor(f, kKeyringMs)) {
            ADD_FAILURE() << "the keyring did not answer in time a read of " << key.toStdString();
            return std::nullopt;
        }
        try {
            return f.result();
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the keyring could not read " << key.toStdString() << ": " << error.what();
            return std::nullopt;
        }
    }

    FakeReply refreshReply(const FakeRequest &request)
    {
        ++refreshes;
        FakeReply reply;
        const QJsonObject body = request.json();
        if (refreshMode == Refresh::OutOfReach) {
            reply = FakeReply::withStatus(502);
        } else if (refreshMode == Refresh::Refuse || body.value("refreshToken").toString() != refreshToken
                   || body.value("id").toString() != server.userId) {
            if (refreshMode == Refresh::Issue)
                ++spentSent;
            reply = FakeReply::envelope(QJsonValue(), false, QStringLiteral("invalid refresh token"));
        } else {
            refreshToken = QStringLiteral("refresh-a%1").arg(refreshes);
            issuedJwt = FakeApiServer::makeToken(3600, nextClaims);
            server.accessToken = issuedJwt;
            reply = FakeReply::envelope(QJsonObject{{"jwtToken", issuedJwt}, {"refreshToken", refreshToken}});
        }
        reply.delayMs = refreshDelayMs;
        reply.heldUntil = holdRefresh;
        return reply;
    }
};

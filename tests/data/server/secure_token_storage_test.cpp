#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "data/shared_preference/secure_credential_store.h"
#include "data/repository/auth_repository_impl.h"
#include "data/service/auth_service_impl.h"
#include "data/service/http/http_clients.h"
#include "data/service/http/secure_token_storage.h"
#include "data/service/http/token_interceptor.h"

#include <gtest/gtest.h>

using namespace server_test;

namespace {

// The token stage against the platform's secure store (the private keyring of
// the test environment): a 401 refreshes, stores the new pair there and repeats.
TEST(SecureTokenStorageTest, RefreshStoresTheNewTokensInTheSecureStore)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.requireToken = true;
    auto helper = std::make_shared<SecureStorageHelper>(std::make_shared<SecureCredentialStore>());
    auto storage = std::make_shared<SecureTokenStorage>(helper);
    await(storage->setUserId(server.userId));
    await(storage->setJwtToken(FakeApiServer::makeToken(-5)));
    await(storage->setRefreshToken(server.refreshToken));

    QObject context;
    HttpClient *authDio = http_clients::makeAuthTokenClient(server.baseUrl(), &context);
    auto repository = std::make_shared<AuthTokenRepositoryImpl>(
        std::make_shared<AuthTokenRemoteDataSourceImpl>(std::make_shared<AuthTokenServiceImpl>(authDio)), storage);
    auto interceptor = std::make_shared<DioAuthTokenInterceptor>(
        storage, [repository] { return repository->refreshAuthToken().then([](const RefreshAuthTokenEither &e) { return e.isRight(); }); },
        authDio);
    HttpClient *client = http_clients::makeMainClient(server.baseUrl(), interceptor, &context);

    EXPECT_EQ(await(client->get(QStringLiteral("/api/cinema/post/GetRecent"))).statusCode, 200);
    EXPECT_EQ(server.refreshCount, 1);
    EXPECT_EQ(await(storage->jwtToken()), server.accessToken);
    EXPECT_EQ(await(storage->refreshToken()), server.refreshToken);

    await(storage->clearAuthToken());
    EXPECT_FALSE(await(storage->jwtToken()).has_value());
    EXPECT_EQ(await(storage->userId()), server.userId) << "clearing the tokens keeps the identifier";
    await(storage->setUserId(std::nullopt));
}

} // namespace

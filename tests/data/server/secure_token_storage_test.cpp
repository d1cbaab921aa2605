#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "data/shared_preference/secure_credential_store.h"
#include "data/repository/auth_repository_impl.h"
#include "data/service/auth_service_impl.h"
#include "data/service/http/http_clients.h"
#include "data/service/http/secure_token_storage.h"
#include "data/service/http/token_interceptor.h"

#include <QPromise>
#include <QUuid>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

// The real keyring, except that the first read of `failKey` fails as a D-Bus
// hiccup or a keyring locked for a moment would.
class OneFailedReadStore : public SecureCredentialStore
{
public:
    using SecureCredentialStore::SecureCredentialStore;
    QString failKey;
    int failures = 0;

    QFuture<std::optional<QString>> read(const QString &key) override
    {
        if (key != failKey || failures > 0)
            return SecureCredentialStore::read(key);
        ++failures;
        QPromise<std::optional<QString>> p;
        p.start();
        p.setException(std::make_exception_ptr(SecureStoreUnavailable("Secure store unavailable (7): hiccup")));
        p.finish();
        return p.future();
    }
};

// The main client with its token stage over `storage`, refreshing through "authDio".
struct TokenStage
{
    TokenStage(FakeApiServer &server, const std::shared_ptr<TokenStorage> &storage)
    {
        authDio = http_clients::makeAuthTokenClient(server.baseUrl(), &context);
        repository = std::make_shared<AuthTokenRepositoryImpl>(
            std::make_shared<AuthTokenRemoteDataSourceImpl>(std::make_shared<AuthTokenServiceImpl>(authDio)), storage);
        auto interceptor = std::make_shared<DioAuthTokenInterceptor>(
            storage,
            [r = repository] { return r->refreshAuthToken().then([](const RefreshAuthTokenEither &e) { return e.isRight(); }); },
            authDio);
        client = http_clients::makeMainClient(server.baseUrl(), interceptor, &context);
    }
    QObject context;
    HttpClient *authDio = nullptr;
    std::shared_ptr<AuthTokenRepositoryImpl> repository;
    HttpClient *client = nullptr;
};

// The token stage against the platform's secure store (the private keyring of
// the test environment): a 401 refreshes, stores the new pair there and repeats.
TEST(SecureTokenStorageTest, RefreshStoresTheNewTokensInTheSecureStore)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.requireToken = true;
    // A service of its own in the keyring every test of the run shares.
    const QString service = QStringLiteral("vesk-test-refresh-") + QUuid::createUuid().toString(QUuid::Id128);
    auto helper = std::make_shared<SecureStorageHelper>(std::make_shared<SecureCredentialStore>(service));
    auto storage = std::make_shared<SecureTokenStorage>(helper);
    await(storage->setUserId(server.userId));
    await(storage->setJwtToken(FakeApiServer::makeToken(-5)));
    await(storage->setRefreshToken(server.refreshToken));

    TokenStage stage(server, storage);
    HttpClient *client = stage.client;

    EXPECT_EQ(await(client->get(QStringLiteral("/api/cinema/post/GetRecent"))).statusCode, 200);
    EXPECT_EQ(server.refreshCount, 1);
    EXPECT_EQ(await(storage->jwtToken()), server.accessToken);
    EXPECT_EQ(await(storage->refreshToken()), server.refreshToken);

    await(storage->clearAuthToken());
    EXPECT_FALSE(await(storage->jwtToken()).has_value());
    EXPECT_EQ(await(storage->userId()), server.userId) << "clearing the tokens keeps the identifier";
    await(storage->setUserId(std::nullopt));
}

// An unreadable store is no absent value: the session is kept, the request
// fails saying why, and the next read asks the store again.
TEST(SecureTokenStorageTest, AReadTheStoreCannotAnswerKeepsTheSession)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.requireToken = true;
    const QString service = QStringLiteral("vesk-test-unreadable-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString expired = FakeApiServer::makeToken(-5);
    {
        SecureStorageHelper before(std::make_shared<SecureCredentialStore>(service));
        await(before.setUserId(server.userId));
        await(before.setJwtToken(expired));
        await(before.setRefreshToken(server.refreshToken));
    }
    auto store = std::make_shared<OneFailedReadStore>(service);
    store->failKey = SecureStorageHelper::kRefreshToken;
    auto helper = std::make_shared<SecureStorageHelper>(store);
    auto storage = std::make_shared<SecureTokenStorage>(helper);

    TokenStage stage(server, storage);
    HttpClient *client = stage.client;

    try {
        await(client->get(QStringLiteral("/api/cinema/post/GetRecent")));
        ADD_FAILURE() << "the request went through without a readable refresh token";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.statusCode(), 401);
        EXPECT_TRUE(error.toString().contains(QStringLiteral("secure store"))) << error.toString().toStdString();
    }
    EXPECT_EQ(store->failures, 1);
    EXPECT_EQ(server.refreshCount, 0);
    {
        SecureStorageHelper keyring(std::make_shared<SecureCredentialStore>(service));
        EXPECT_EQ(await(keyring.jwtToken()), expired) << "the session is kept";
        EXPECT_EQ(await(keyring.refreshToken()), server.refreshToken);
        EXPECT_EQ(await(keyring.userId()), server.userId);
    }

    // The store answers again: the same request refreshes and goes through.
    EXPECT_EQ(await(client->get(QStringLiteral("/api/cinema/post/GetRecent"))).statusCode, 200);
    EXPECT_EQ(server.refreshCount, 1);
    EXPECT_EQ(await(storage->jwtToken()), server.accessToken);

    // A refresh that cannot read the store leaves the session alone too.
    store->failures = 0;
    store->failKey = SecureStorageHelper::kUserId;
    auto coldStorage = std::make_shared<SecureTokenStorage>(std::make_shared<SecureStorageHelper>(store));
    AuthTokenRepositoryImpl coldRefresh(
        std::make_shared<AuthTokenRemoteDataSourceImpl>(std::make_shared<AuthTokenServiceImpl>(stage.authDio)), coldStorage);
    const RefreshAuthTokenEither outcome = await(coldRefresh.refreshAuthToken());
    ASSERT_TRUE(outcome.isLeft());
    EXPECT_EQ(*outcome.leftValue(), UnExpectedFailure());
    EXPECT_EQ(server.refreshCount, 1) << "nothing was sent";
    SecureStorageHelper keyring(std::make_shared<SecureCredentialStore>(service));
    EXPECT_EQ(await(keyring.jwtToken()), server.accessToken) << "nothing was deleted";
    EXPECT_EQ(await(keyring.refreshToken()), server.refreshToken);

    await(keyring.clearAuthToken());
    await(keyring.setUserId(std::nullopt));
}

} // namespace

// A token refresh whose answer the server holds back while the session it
// serves ends (a logout) or gives way to another (a login): the answer, when
// it comes, neither brings the ended session back nor touches the newer one.
// So too a request sent before a login whose 401 comes while the login writes.
// The tokens live in the real secure store of the test session.

#include "server_test_support.h"
#include "support/auth_stack.h"

#include "data/datasource/remote/auth_remote_data_source.h"
#include "data/repository/auth_repository_impl.h"
#include "data/service/auth_service_impl.h"
#include "data/service/http/http_clients.h"
#include "data/service/http/token_interceptor.h"

#include <QPromise>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

enum class Meanwhile { Logout, Login };

struct Case
{
    const char *name;
    Meanwhile meanwhile;
    AuthStack::Refresh refresh; // how the held-back refresh answers
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class HeldBackRefresh : public ::testing::TestWithParam<Case>
{
};

TEST_P(HeldBackRefresh, NeverOutlivesItsSession)
{
    const Case c = GetParam();
    AuthStack stack(QStringLiteral("session-%1").arg(QString::fromLatin1(c.name)));
    auto accounts = std::make_shared<AuthRepositoryImpl>(
        std::make_shared<AuthRemoteDataSourceImpl>(std::make_shared<AuthServiceImpl>(stack.authDio)), stack.storage,
        AuthRepositoryImpl::CheckMovieSource{});
    stack.refreshMode = c.refresh;
    QPromise<void> release;
    release.start();
    stack.holdRefresh = release.future();
    stack.signIn(FakeApiServer::makeToken(-60, {{"isVerified", "true"}}));

    auto refresh = stack.repository->refreshAuthToken();
    ASSERT_TRUE(waitUntil([&] { return stack.refreshes == 1; }, 20000)) << "the refresh is under way";

    std::optional<QString> loginJwt, loginRefresh;
    if (c.meanwhile == Meanwhile::Logout) {
        EXPECT_TRUE(await(accounts->logout()).isSuccess);
    } else {
        ASSERT_TRUE(await(accounts->login(QStringLiteral("09121234567"), QStringLiteral("password1"))).isSuccess);
        loginJwt = stack.server.accessToken;
        loginRefresh = stack.server.refreshToken;
        ASSERT_EQ(stack.stored(SecureStorageHelper::kJwt), loginJwt);
    }

    release.finish();
    const RefreshAuthTokenEither outcome = await(refresh);
    ASSERT_TRUE(outcome.isLeft()) << "an answer for a session that is over is no new session";
    EXPECT_EQ(outcome.leftValue()->code, LogicalFailure::kSessionEndedCode);

    // The keyring holds what the logout or the login left.
    EXPECT_EQ(stack.inKeyring(SecureStorageHelper::kJwt), loginJwt);
    EXPECT_EQ(stack.inKeyring(SecureStorageHelper::kRefreshToken), loginRefresh);
    EXPECT_EQ(await(stack.provider->currentToken()), loginJwt) << "the account signed in, if any, is the login's";
}

INSTANTIATE_TEST_SUITE_P(Sessions, HeldBackRefresh,
                         ::testing::Values(Case{"logout_then_new_pair", Meanwhile::Logout, AuthStack::Refresh::Issue},
                                           Case{"logout_then_refused", Meanwhile::Logout, AuthStack::Refresh::Refuse},
                                           Case{"login_then_new_pair", Meanwhile::Login, AuthStack::Refresh::Issue},
                                           Case{"login_then_refused", Meanwhile::Login, AuthStack::Refresh::Refuse}),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The real store, slow at two chosen points: a login's first write, and the
// deletes of an ended session, each wait until the test lets them go.
class SlowStore : public SecureTokenStorage
{
public:
    using SecureTokenStorage::SecureTokenStorage;

    QFuture<void> setUserId(const std::optional<QString> &id) override
    {
        if (!holdUserIdWrite)
            return SecureTokenStorage::setUserId(id);
        ++heldWrites;
        QFuture<void> gate = *std::exchange(holdUserIdWrite, std::nullopt);
        return gate.then(&context, [this, id] { return SecureTokenStorage::setUserId(id); }).unwrap();
    }
    QFuture<void> clearAuthToken() override
    {
        ++clears;
        auto clear = [this] {
            return SecureTokenStorage::clearAuthToken().then(&context, [this](QFuture<void> done) {
                ++clearsDone;
                done.waitForFinished();
            });
        };
        if (!holdClears)
            return clear();
        return holdClears->then(&context, clear).unwrap();
    }

    std::optional<QFuture<void>> holdUserIdWrite;
    std::optional<QFuture<void>> holdClears;
    int heldWrites = 0;
    int clears = 0;
    int clearsDone = 0;
    QObject context;
};

TEST(SessionDuringLogin, A401FromBeforeTheLoginLeavesTheLoginsTokens)
{
    AuthStack stack(QStringLiteral("login-401"));
    auto store = std::make_shared<SlowStore>(stack.helper);
    auto refresh = std::make_shared<AuthTokenRepositoryImpl>(
        std::make_shared<AuthTokenRemoteDataSourceImpl>(std::make_shared<AuthTokenServiceImpl>(stack.authDio)), store);
    auto interceptor = std::make_shared<DioAuthTokenInterceptor>(
        store, [refresh] { return refresh->refreshAuthToken().then([](const RefreshAuthTokenEither &e) { return e.isRight(); }); },
        stack.authDio);
    HttpClient *client = http_clients::makeMainClient(stack.server.baseUrl(), interceptor, &stack.context);
    auto accounts = std::make_shared<AuthRepositoryImpl>(
        std::make_shared<AuthRemoteDataSourceImpl>(std::make_shared<AuthServiceImpl>(stack.authDio)), store,
        AuthRepositoryImpl::CheckMovieSource{});

    // Signed out, a catalogue request goes out; its 401 is held back.
    QPromise<void> answer401;
    answer401.start();
    stack.server.on("GET", "/api/cinema/post/GetRecent", [&](const FakeRequest &) {
        FakeReply reply = FakeReply::withStatus(401);
        reply.heldUntil = answer401.future();
        return reply;
    });
    auto request = client->get(QStringLiteral("/api/cinema/post/GetRecent"));
    ASSERT_TRUE(waitUntil([&] { return stack.server.countOf(QStringLiteral("/api/cinema/post/GetRecent")) == 1; }));

    // The login's answer comes and it starts writing; the 401 arrives meanwhile.
    QPromise<void> writeUserId, deleteTokens;
    writeUserId.start();
    deleteTokens.start();
    store->holdUserIdWrite = writeUserId.future();
    store->holdClears = deleteTokens.future();
    auto login = accounts->login(QStringLiteral("09121234567"), QStringLiteral("password1"));
    ASSERT_TRUE(waitUntil([&] { return store->heldWrites == 1; }, 20000)) << "the login is writing";
    answer401.finish();
    ASSERT_TRUE(waitFor(request, 20000));
    EXPECT_THROW(request.waitForFinished(), HttpError) << "the request itself fails with its 401";

    writeUserId.finish();
    ASSERT_TRUE(await(login).isSuccess);
    // Deletes of an ended session, had one been ended, land now: after the login's writes.
    deleteTokens.finish();
    ASSERT_TRUE(waitUntil([&] { return store->clearsDone == store->clears; }, 20000));

    EXPECT_EQ(store->clears, 0) << "a 401 from before the login ends no session";
    EXPECT_EQ(stack.inKeyring(SecureStorageHelper::kJwt), stack.server.accessToken);
    EXPECT_EQ(stack.inKeyring(SecureStorageHelper::kRefreshToken), stack.server.refreshToken);
    EXPECT_EQ(await(stack.provider->currentToken()), stack.server.accessToken);
}

} // namespace

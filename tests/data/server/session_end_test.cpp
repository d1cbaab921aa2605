// A token refresh whose answer the server holds back while the session it
// serves ends (a logout) or gives way to another (a login): the answer, when
// it comes, neither brings the ended session back nor touches the newer one.
// The tokens live in the real secure store of the test session.

#include "server_test_support.h"
#include "support/auth_stack.h"

#include "data/datasource/remote/auth_remote_data_source.h"
#include "data/repository/auth_repository_impl.h"
#include "data/service/auth_service_impl.h"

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

} // namespace

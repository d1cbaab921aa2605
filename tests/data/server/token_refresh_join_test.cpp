#include "server_test_support.h"
#include "support/auth_stack.h"

#include "core/util/jwt_helper.h"
#include "data/service/http/token_interceptor.h"

#include <gtest/gtest.h>

using namespace server_test;

namespace {

// The fake spends each refresh token once: a second refresh started while the
// first runs would send the spent one, and its refusal would sign the user out.
TEST(TokenRefreshJoin, CallersDuringARefreshShareIt)
{
    AuthStack stack(QStringLiteral("join"));
    stack.nextClaims = {{"isVerified", "true"}, {"permissions", "[1000101]"}, {"name", "Sara"}};
    stack.refreshDelayMs = 300;
    stack.signIn(FakeApiServer::makeToken(-60, {{"isVerified", "true"}}));

    // The token stage of the main client refreshes through the same repository.
    stack.server.requireToken = true;
    stack.server.accessToken = QStringLiteral("not the stored one");
    auto interceptor = std::make_shared<DioAuthTokenInterceptor>(
        stack.storage,
        [r = stack.repository] { return r->refreshAuthToken().then([](const RefreshAuthTokenEither &e) { return e.isRight(); }); },
        stack.authDio);
    HttpClient *client = http_clients::makeMainClient(stack.server.baseUrl(), interceptor, &stack.context);

    auto first = stack.repository->refreshAuthToken();
    auto second = stack.repository->refreshAuthToken();
    auto authorised = stack.provider->isAuthorized();
    auto presenter = stack.provider->guarantees(JWTHelper::kPresenterPermission);
    auto account = stack.provider->getAccountInfo();
    auto request = client->get(QStringLiteral("/api/cinema/post/GetRecent"));

    EXPECT_TRUE(await(first).isRight());
    EXPECT_TRUE(await(second).isRight());
    EXPECT_TRUE(await(authorised));
    EXPECT_TRUE(await(presenter));
    const auto info = await(account);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, QStringLiteral("Sara"));
    EXPECT_EQ(await(request).statusCode, 200);

    EXPECT_EQ(stack.refreshes, 1);
    EXPECT_EQ(stack.spentSent, 0);
    EXPECT_EQ(stack.stored(SecureStorageHelper::kJwt), stack.issuedJwt) << "the user stays logged in";
    EXPECT_EQ(stack.stored(SecureStorageHelper::kRefreshToken), stack.refreshToken);

    // Once it is over, the next refresh is a new one, with the new refresh token.
    stack.refreshDelayMs = 0;
    EXPECT_TRUE(await(stack.repository->refreshAuthToken()).isRight());
    EXPECT_EQ(stack.refreshes, 2);
    EXPECT_EQ(stack.spentSent, 0);
}

TEST(TokenRefreshJoin, JoinedCallersShareARefusal)
{
    AuthStack stack(QStringLiteral("join-refused"));
    stack.refreshMode = AuthStack::Refresh::Refuse;
    stack.refreshDelayMs = 200;
    stack.signIn(FakeApiServer::makeToken(-60, {{"isVerified", "true"}}));
    auto first = stack.repository->refreshAuthToken();
    auto second = stack.repository->refreshAuthToken();
    auto authorised = stack.provider->isAuthorized();
    EXPECT_TRUE(await(first).isLeft());
    EXPECT_TRUE(await(second).isLeft());
    EXPECT_FALSE(await(authorised)) << "a refused refresh deletes the tokens it answered from";
    EXPECT_EQ(stack.refreshes, 1);
    EXPECT_FALSE(stack.stored(SecureStorageHelper::kJwt).has_value());
}

} // namespace

/*
 * Covers login, sign-up, verification, password reset, logout and token refresh against a fake
 * server, with the identifier and tokens held in memory. Each test prepares the storage and the
 * server's answer, awaits one repository call, and then looks at the result, the request sent, the
 * storage and the snack bars. Login, sign-up and the forgotten password store the client
 * identifier that verification, resending and resetting later send, so those calls depend on an
 * earlier one. Refresh is tested both directly and through an ordinary request made with an
 * outdated token.
 */
#include "server_stack.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

const QString kUser = QStringLiteral("0912000000");

// The references reach into the stack, so what a test writes to the storage or server is what the
// repositories see. They have to stay declared after the stack.
class AuthRepositoryTest : public ::testing::Test
{
protected:
    SnackBarRecorder snacks;
    ServerStack stack;
    FakeApiServer &server = stack.server;
    MemoryTokenStorage &storage = *stack.storage;
    AuthRepository &repository = *stack.authRepository;
};

TEST_F(AuthRepositoryTest, LoginStoresTheIdentifierAndTokensOnlyWhenVerified)
{
    for (bool notVerified : {false, true}) {
        SCOPED_TRACE(notVerified ? "not verified" : "verified");
        // Assigning through the reference empties the storage object that the repository already
        // uses; it does not swap in another one.
        storage = MemoryTokenStorage();
        // The handler captures the loop variable by reference. That holds because it is replaced
        // in each round and the login is awaited within the round.
        server.on("POST", "/api/client/login", [&](const FakeRequest &) {
            return FakeReply::envelope(JsonValue::object({{"jwtToken", FakeApiServer::makeToken(60)},
                                                          {"refreshToken", "refresh-secret-token"},
                                                          {"id", "user-7"},
                                                          {"isNotVerified", notVerified}})
                                           .toQJsonValue());
        });
        const auto result = await(repository.login(kUser, secrets()[0]));
        EXPECT_TRUE(result.isSuccess);
        EXPECT_FALSE(result.code.has_value());
        ASSERT_TRUE(result.value.has_value());
        // Stored in both rounds, since an account that is not yet verified needs the identifier
        // for its verification call. The tokens below are kept only for a verified one.
        EXPECT_EQ(storage.userIdValue, QStringLiteral("user-7"));
        EXPECT_EQ(storage.jwt.has_value(), !notVerified);
        EXPECT_EQ(storage.refresh.has_value(), !notVerified);
        const FakeRequest sent = server.requestsTo(QStringLiteral("/api/client/login")).last();
        // Comparing the bytes fixes the key order and rules out extra keys or whitespace.
        EXPECT_EQ(sent.body, "{\"username\":\"" + kUser.toUtf8() + "\",\"password\":\"" + secrets()[0].toUtf8() + "\"}");
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
    }
    EXPECT_TRUE(snacks.errors.isEmpty());
}

TEST_F(AuthRepositoryTest, LoginChecksTheMovieSourceBeforeItCompletes)
{
    bool checked = false;
    // Makes a real request and sets the flag only when the answer is in. The flag can be relied on
    // right after the login because the login waits for this future.
    stack.checkMovieSource = [&](const QString &address) {
        EXPECT_EQ(address, server.makhzanAddress());
        return stack.makhzanDio->get(address + QStringLiteral("/base/info")).then(&stack.context, [&](const HttpResponse &) {
            checked = true;
        });
    };
    server.on("POST", "/api/client/login", [&](const FakeRequest &) {
        return FakeReply::envelope(JsonValue::object({{"jwtToken", "a.b.c"},
                                                      {"refreshToken", "r"},
                                                      {"id", "u"},
                                                      {"isNotVerified", false},
                                                      {"m", server.makhzanAddress()}})
                                       .toQJsonValue());
    });
    EXPECT_TRUE(await(repository.login(kUser, secrets()[0])).isSuccess);
    EXPECT_TRUE(checked);
    EXPECT_EQ(server.countOf(QStringLiteral("/makhzan/base/info")), 1);

    // Without "m" there is no check.
    checked = false;
    server.on("POST", "/api/client/login", [&](const FakeRequest &) {
        return FakeReply::envelope(
            JsonValue::object({{"jwtToken", "a.b.c"}, {"refreshToken", "r"}, {"id", "u"}, {"isNotVerified", false}})
                .toQJsonValue());
    });
    EXPECT_TRUE(await(repository.login(kUser, secrets()[0])).isSuccess);
    // The flag was cleared before this login, so a check would have set it again.
    EXPECT_FALSE(checked);
}

TEST_F(AuthRepositoryTest, ErrorsBecome601WithTheRightSnackBar)
{
    // One server answer to a login and the single snack bar it must cause.
    struct Case
    {
        const char *name;
        FakeApiServer::Handler handler;
        const char *snack;
    };
    // Only the HTTP status gives the network text. The other answers arrive but cannot be used,
    // and give "error". The last one is valid JSON sent as text, and a login does not accept that.
    // A success without a value also counts as an error here, because a login needs the identifier
    // and tokens.
    const Case cases[] = {
        {"server error status", [](const FakeRequest &) { return FakeReply::withStatus(500); }, "error_message_network_error"},
        {"missing required key",
         [](const FakeRequest &) { return FakeReply::envelope(QJsonObject{{"id", "u"}}); }, "error"},
        {"success without value", [](const FakeRequest &) { return FakeReply::envelope(QJsonValue()); }, "error"},
        {"not an envelope", [](const FakeRequest &) { return FakeReply::json(QJsonArray{1}); }, "error"},
        {"text body", [](const FakeRequest &) { return FakeReply::text("{\"i\":true}"); }, "error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        snacks.errors.clear();
        server.on("POST", "/api/client/login", c.handler);
        const auto result = await(repository.login(kUser, secrets()[0]));
        EXPECT_FALSE(result.isSuccess);
        EXPECT_EQ(result.code, 601);
        EXPECT_FALSE(result.message.has_value());
        EXPECT_EQ(snacks.errors, QStringList{QString::fromLatin1(c.snack)});
        // The storage is shared by all the cases, so this also shows that no earlier failure left
        // an identifier behind.
        EXPECT_FALSE(storage.userIdValue.has_value());
    }

    // No server at all.
    snacks.errors.clear();
    // Nothing is expected to listen on port 1, so the connection itself fails and no HTTP status
    // comes back. The fixture's client is tied to the running server, hence a client and
    // repository of its own.
    HttpClient nowhere(QStringLiteral("http://127.0.0.1:1/"));
    AuthRepositoryImpl offline(std::make_shared<AuthRemoteDataSourceImpl>(std::make_shared<AuthServiceImpl>(&nowhere)),
                               stack.storage, {});
    EXPECT_EQ(await(offline.forgetPassword(kUser)).code, 601);
    EXPECT_EQ(snacks.errors, QStringList{"error_message_network_error"});
}

// A refusal inside a proper envelope is an answer and not an error: its message is passed on, with
// no 601 and no snack bar.
TEST_F(AuthRepositoryTest, AFailedAnswerIsReturnedAsItCameAndStoresNothing)
{
    server.on("POST", "/api/client/login", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonValue(), false, QStringLiteral("wrong password"));
    });
    const auto result = await(repository.login(kUser, secrets()[0]));
    EXPECT_FALSE(result.isSuccess);
    EXPECT_EQ(result.message, QStringLiteral("wrong password"));
    EXPECT_FALSE(result.code.has_value());
    EXPECT_FALSE(storage.userIdValue.has_value());
    EXPECT_TRUE(snacks.errors.isEmpty());
}

TEST_F(AuthRepositoryTest, CallsThatNeedTheStoredIdentifier)
{
    // Without an identifier: 601, the "error" snack bar and no request.
    EXPECT_EQ(await(repository.signupVerify(secrets()[2])).code, 601);
    EXPECT_EQ(await(repository.resendVerifyCode()).code, 601);
    EXPECT_EQ(await(repository.resetPassword(secrets()[2], secrets()[1])).code, 601);
    // One snack bar for each of the three calls, in contrast to logout, which stays silent when
    // its token is missing.
    EXPECT_EQ(snacks.errors, (QStringList{"error", "error", "error"}));
    EXPECT_TRUE(server.requests().isEmpty());

    // Sign-up and the forgotten password store it; the others send it.
    EXPECT_TRUE(await(repository.signup("Name", kUser, secrets()[0], 101)).isSuccess);
    EXPECT_EQ(storage.userIdValue, server.userId);
    EXPECT_EQ(server.requestsTo("/api/client/signup").last().json().value("loginType").toInt(), 101);
    // Emptied so that the value found below must come from the forgotten-password call and not
    // from the sign-up.
    storage.userIdValue.reset();
    EXPECT_TRUE(await(repository.forgetPassword(kUser)).isSuccess);
    EXPECT_EQ(storage.userIdValue, server.userId);

    EXPECT_TRUE(await(repository.signupVerify(secrets()[2])).isSuccess);
    EXPECT_EQ(server.requestsTo("/api/client/signupVerify").last().body,
              "{\"clientId\":\"" + server.userId.toUtf8() + "\",\"verifyCode\":\"" + secrets()[2].toUtf8() + "\"}");
    // Verification completes the sign-in, so its answer brings the tokens that an unverified login
    // leaves out.
    EXPECT_TRUE(storage.jwt.has_value());
    EXPECT_TRUE(await(repository.resendVerifyCode()).isSuccess);
    EXPECT_EQ(server.requestsTo("/api/client/ResendVerifyCode").last().json().value("clientId").toString(), server.userId);
    EXPECT_TRUE(await(repository.resetPassword(secrets()[2], secrets()[1])).isSuccess);
    EXPECT_EQ(server.requestsTo("/api/client/resetPassword").last().json().value("newPassword").toString(), secrets()[1]);
}

TEST_F(AuthRepositoryTest, LogoutDeletesTheStoredValuesWhateverHappens)
{
    // Without a refresh token: nothing sent, 601, no snack bar.
    storage.userIdValue = QStringLiteral("u");
    storage.jwt = FakeApiServer::makeToken(60);
    auto result = await(repository.logout());
    EXPECT_EQ(result.code, 601);
    EXPECT_TRUE(server.requests().isEmpty());
    // Each optional counts as true when it holds a value, so a false result means that all three
    // are gone.
    EXPECT_FALSE(storage.userIdValue || storage.jwt || storage.refresh);

    // With one: sent without a bearer token; a server failure only logs.
    storage.userIdValue = QStringLiteral("u");
    storage.jwt = FakeApiServer::makeToken(60);
    storage.refresh = QStringLiteral("refresh-secret-token");
    EXPECT_TRUE(await(repository.logout()).isSuccess);
    const FakeRequest sent = server.requestsTo("/api/client/logout").last();
    EXPECT_EQ(sent.json().value("refreshToken").toString(), QStringLiteral("refresh-secret-token"));
    // An access token was in the storage when the call was made, so its absence here is down to
    // the call and not to an empty storage.
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_FALSE(storage.userIdValue || storage.jwt || storage.refresh);

    // The refresh token alone is enough for a request to be sent; the previous logout removed the
    // other values.
    storage.refresh = QStringLiteral("refresh-secret-token");
    server.on("POST", "/api/client/logout", [](const FakeRequest &) { return FakeReply::withStatus(500); });
    EXPECT_EQ(await(repository.logout()).code, 601);
    EXPECT_TRUE(snacks.errors.isEmpty());
}

TEST_F(AuthRepositoryTest, RefreshOutcomes)
{
    // Reduces an outcome to a comparable pair. Success gives "right" without a code. A failure
    // gives its text up to the first bracket, so "LogicalFailure(...)" becomes "LogicalFailure",
    // together with its code.
    auto failureOf = [&]() -> std::pair<QString, std::optional<int>> {
        const auto outcome = await(stack.authTokenRepository->refreshAuthToken());
        if (outcome.isRight())
            return {QStringLiteral("right"), std::nullopt};
        return {outcome.leftValue()->toString().section('(', 0, 0), outcome.leftValue()->code};
    };
    // Describes one refresh: the stored refresh token, the status the server answers with, and the
    // expected kind, code and fate of the tokens.
    struct Case
    {
        const char *name;
        std::optional<QString> refresh;
        int status;
        QString kind;
        std::optional<int> code;
        bool tokensKept;
    };
    // A logical failure means that the session cannot be renewed, so the tokens are dropped. A
    // server error says nothing about the token, so they are kept for a later attempt. The second
    // case stores an empty string, which is a present value and not a missing one, and ends with
    // code 702.
    const Case cases[] = {
        {"accepted", QStringLiteral("refresh-0"), 200, "right", std::nullopt, true},
        {"empty stored refresh token", QString(), 200, "LogicalFailure", 702, false},
        {"refused envelope", QStringLiteral("refresh-unknown"), 200, "LogicalFailure", std::nullopt, false},
        {"refused with 403", QStringLiteral("refresh-0"), 403, "LogicalFailure", 403, false},
        {"server error", QStringLiteral("refresh-0"), 500, "UnExpectedFailure", std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, so that "refresh-0" is the token the server knows and
        // "refresh-unknown" is refused.
        server.refreshToken = QStringLiteral("refresh-0");
        server.refreshStatus = c.status;
        storage.userIdValue = server.userId;
        storage.jwt = QStringLiteral("old.jwt.x");
        storage.refresh = c.refresh;
        const auto [kind, code] = failureOf();
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(code, c.code);
        // Shows only that some access token is present; the accepted case compares it with the
        // server's new one below.
        EXPECT_EQ(storage.jwt.has_value(), c.tokensKept);
        if (c.kind == "right") {
            EXPECT_EQ(storage.jwt, server.accessToken);
            EXPECT_EQ(storage.refresh, server.refreshToken);
            EXPECT_EQ(server.requestsTo("/api/client/refreshToken").last().body,
                      "{\"TypeLogin\":101,\"id\":\"" + server.userId.toUtf8() + "\",\"refreshToken\":\"refresh-0\"}");
        }
    }
    EXPECT_TRUE(snacks.errors.isEmpty());
}

TEST_F(AuthRepositoryTest, TheInterceptorRefreshesThroughTheRepository)
{
    server.requireToken = true;
    storage.userIdValue = server.userId;
    // The negative argument makes a token that has already expired, which is what sets off the
    // refresh.
    storage.jwt = FakeApiServer::makeToken(-10);
    storage.refresh = server.refreshToken;
    // An ordinary request with no refresh call in the test: the client has to obtain a new token
    // by itself for the server to answer 200.
    const HttpResponse answer = await(stack.mainClient->get(QStringLiteral("/api/cinema/post/GetRecent")));
    EXPECT_EQ(answer.statusCode, 200);
    // Exactly one refresh, so the request did not set off a second one.
    EXPECT_EQ(server.refreshCount, 1);
    EXPECT_EQ(storage.jwt, server.accessToken);
}

} // namespace

/*
 * Checks how the token stage attaches a bearer token and recovers from a 401, and how the HTTP
 * client resolves, decodes and times out, all against a fake server. In the fixture a request goes
 * through the interceptor and the logger to the server; on a 401 the interceptor calls the
 * fixture's refresh, which posts through authDio and updates the shared token storage, and then
 * the request is repeated through authDio. Tests steer this by setting the storage and the
 * server's switches before they send, then compare the counters on both sides. The HttpClientTest
 * cases need no tokens and build their own server and client.
 */
#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "data/service/http/http_client.h"
#include "data/service/http/http_logger.h"
#include "data/service/http/token_interceptor.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

HttpLogger::Options mainLog()
{
    // The main client logs what it sends and authDio what it receives; designated initialisers
    // must keep the order in which Options declares its fields.
    return {.requestLine = true, .requestHeaders = true, .requestBody = true, .responseBody = false, .errors = true};
}

HttpLogger::Options authLog()
{
    return {.requestLine = true, .requestHeaders = false, .requestBody = false, .responseBody = true, .errors = true};
}

// The main client and "authDio" against the fake server, with a refresh that
// behaves as the token repository does: store on success, clear on refusal.
class InterceptorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because both clients are built from the server's address. A failure here is
        // fatal and keeps the test body from running.
        ASSERT_TRUE(server.start());
        storage = std::make_shared<MemoryTokenStorage>();
        storage->userIdValue = server.userId;
        authDio = new HttpClient(server.baseUrl(), &context);
        authDio->addInterceptor(std::make_shared<HttpLogger>(authLog()));
        // Yields true when a new pair has been stored, and false when the request that met the 401
        // should simply fail.
        auto refresh = [this]() -> QFuture<bool> {
            // Counts calls by the interceptor, while server.refreshCount counts what arrived at
            // the server; the concurrency test compares both.
            ++refreshCalls;
            HttpRequestOptions options;
            options.method = "POST";
            options.path = QStringLiteral("/api/client/refreshToken");
            options.data = JsonValue::object({{"TypeLogin", 101}, {"id", server.userId},
                                              {"refreshToken", storage->refresh.value_or(QString())}});
            // Takes the finished future rather than its value, so that a failed request enters the
            // continuation too and its exception can be caught there.
            return authDio->fetch(options).then(&context, [this](QFuture<HttpResponse> done) {
                try {
                    const HttpResponse response = vesk_future::takeResult(done);
                    const JsonValue &envelope = response.json();
                    // A refusal can also come with status 200 and a false "i". That case throws
                    // nothing and falls through to the clearing below.
                    if (envelope["i"].toBool()) {
                        storage->jwt = envelope["v"]["jwtToken"].toString();
                        storage->refresh = envelope["v"]["refreshToken"].toString();
                        return true;
                    }
                } catch (const HttpError &error) {
                    // Just 401 and 403 mean that the refresh token was refused. After another
                    // error, such as a 500, the session may still be good, so the tokens stay.
                    if (error.statusCode() != 401 && error.statusCode() != 403)
                        return false;
                }
                storage->clearAuthToken();
                return false;
            });
        };
        interceptor = std::make_shared<DioAuthTokenInterceptor>(storage, refresh, authDio,
                                                                [this](const QString &line) { info << line; });
        client = new HttpClient(server.baseUrl(), &context);
        // The interceptor goes before the logger, so the logger sees the request with the headers
        // already set.
        client->addInterceptor(interceptor);
        client->addInterceptor(std::make_shared<HttpLogger>(mainLog()));
    }

    HttpResponse getRecent() { return await(client->get(QStringLiteral("/api/cinema/post/GetRecent"))); }

    // Turns an answer and a thrown HttpError alike into a status, so that tests can compare
    // failures as numbers. getRecent() lets the exception through instead.
    int statusOf(QFuture<HttpResponse> future)
    {
        try {
            return await(future).statusCode;
        } catch (const HttpError &error) {
            return error.statusCode();
        }
    }

    QObject context;
    FakeApiServer server;
    std::shared_ptr<MemoryTokenStorage> storage;
    std::shared_ptr<DioAuthTokenInterceptor> interceptor;
    HttpClient *authDio = nullptr;
    HttpClient *client = nullptr;
    int refreshCalls = 0;
    QStringList info;
};

// The server does not ask for a token here, so all five cases answer 200 and differ only in the
// header sent. A token made with -60 has already expired and is left out, just like a malformed
// one.
TEST_F(InterceptorTest, SetsContentTypeAndOnlyAnUnexpiredBearerToken)
{
    struct Case
    {
        const char *name;
        std::optional<QString> jwt;
        bool sent;
    };
    const QString valid = FakeApiServer::makeToken(600);
    const Case cases[] = {
        {"no token", std::nullopt, false},
        {"empty token", QString(), false},
        {"expired token", FakeApiServer::makeToken(-60), false},
        {"malformed token", QStringLiteral("not.a-jwt"), false},
        {"valid token", valid, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the requests of the case before; otherwise the check for exactly one would fail
        // from the second case on.
        server.clearRequests();
        storage->jwt = c.jwt;
        EXPECT_EQ(getRecent().statusCode, 200);
        const auto sent = server.requestsTo(QStringLiteral("/api/cinema/post/GetRecent"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].header("content-type"), "application/json");
        EXPECT_EQ(sent[0].hasHeader("Authorization"), c.sent);
        if (c.sent)
            EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + valid.toUtf8());
    }
    // An expired token alone starts no refresh: it is left out, and a refresh waits for a 401.
    EXPECT_EQ(refreshCalls, 0);
}

// One call by the client becomes two requests: the first is answered 401, the refresh stores a new
// pair, and the repetition brings the 200 that the caller sees.
TEST_F(InterceptorTest, A401RefreshesOnceAndRepeatsThroughAuthDio)
{
    server.requireToken = true;
    storage->jwt = FakeApiServer::makeToken(600); // valid locally, unknown to the server
    storage->refresh = server.refreshToken;
    const HttpResponse response = getRecent();
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_TRUE(response.json()["i"].toBool());
    EXPECT_EQ(server.refreshCount, 1);
    EXPECT_EQ(server.countOf(QStringLiteral("/api/cinema/post/GetRecent")), 2);
    EXPECT_EQ(storage->jwt, server.accessToken);
    const auto refreshes = server.requestsTo(QStringLiteral("/api/client/refreshToken"));
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_FALSE(refreshes[0].hasHeader("Authorization")) << "authDio adds no token of its own";
    // The last of the two is the repetition. authDio adds no token itself, so the new one must
    // have been put into the repeated request.
    const auto repeated = server.requestsTo(QStringLiteral("/api/cinema/post/GetRecent")).last();
    EXPECT_EQ(repeated.header("Authorization"), "Bearer " + server.accessToken.toUtf8());
}

// The storage holds a jwt but no refresh token, so there is nothing to send: the tokens are
// cleared once, no refresh reaches the server, and the caller gets the 401.
TEST_F(InterceptorTest, A401WithoutRefreshTokenClearsTheTokensAndFails)
{
    server.requireToken = true;
    storage->jwt = FakeApiServer::makeToken(600);
    EXPECT_EQ(statusOf(client->get(QStringLiteral("/api/cinema/post/GetRecent"))), 401);
    EXPECT_EQ(storage->clears, 1);
    EXPECT_FALSE(storage->jwt.has_value());
    EXPECT_EQ(server.refreshCount, 0);
    // Clearing the tokens leaves the user id in place.
    EXPECT_EQ(storage->userIdValue, server.userId);
}

// Covers the three forms of refusal that the fixture's refresh treats alike. In each the caller
// gets its first 401 back and both tokens are gone.
TEST_F(InterceptorTest, ARefusedRefreshClearsTheTokensAndIsNotRepeated)
{
    struct Case
    {
        const char *name;
        int refreshStatus;
        QString storedRefresh;
    };
    const Case cases[] = {
        {"envelope refused", 200, QStringLiteral("refresh-unknown")},
        {"answered 401", 401, QStringLiteral("refresh-0")},
        {"answered 403", 403, QStringLiteral("refresh-0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.requireToken = true;
        server.refreshStatus = c.refreshStatus;
        // The cases share one fixture, so the counter starts again from zero and each case can
        // expect 1.
        server.refreshCount = 0;
        server.clearRequests();
        storage->jwt = FakeApiServer::makeToken(600);
        storage->refresh = c.storedRefresh;
        EXPECT_EQ(statusOf(client->get(QStringLiteral("/api/cinema/post/GetRecent"))), 401);
        EXPECT_EQ(server.refreshCount, 1);
        EXPECT_EQ(server.countOf(QStringLiteral("/api/cinema/post/GetRecent")), 1) << "no repetition";
        EXPECT_FALSE(storage->jwt.has_value());
        EXPECT_FALSE(storage->refresh.has_value());
    }
}

// The handler refuses even a fresh token. The count is first request, refresh, repetition, and
// then the second 401 goes to the caller; another refresh at that point could go on without end.
TEST_F(InterceptorTest, ARepetitionAnswered401FailsWithoutASecondRefresh)
{
    storage->jwt = FakeApiServer::makeToken(600);
    storage->refresh = server.refreshToken;
    server.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) { return FakeReply::withStatus(401); });
    EXPECT_EQ(statusOf(client->get(QStringLiteral("/api/cinema/post/GetRecent"))), 401);
    EXPECT_EQ(server.refreshCount, 1);
    EXPECT_EQ(server.countOf(QStringLiteral("/api/cinema/post/GetRecent")), 2);
    EXPECT_TRUE(info.filter(QStringLiteral("on error - catch exception : ")).size() == 1) << info.join('\n').toStdString();
}

TEST_F(InterceptorTest, OtherFailuresPassOnWithoutARefresh)
{
    storage->refresh = server.refreshToken;
    server.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) { return FakeReply::withStatus(500); });
    EXPECT_EQ(statusOf(client->get(QStringLiteral("/api/cinema/post/GetRecent"))), 500);
    EXPECT_EQ(server.refreshCount, 0);

    // A closed port: a connection error without a response.
    HttpClient nowhere(QStringLiteral("http://127.0.0.1:1/"));
    // The same interceptor on a second client. The error carries no response, so the stage must
    // pass it on without counting on a status to be there.
    nowhere.addInterceptor(interceptor);
    try {
        await(nowhere.get(QStringLiteral("/x")));
        FAIL() << "expected a connection error";
    } catch (const HttpError &error) {
        EXPECT_FALSE(error.response().has_value());
        EXPECT_EQ(error.kind(), HttpError::Kind::ConnectionError);
    }
    EXPECT_EQ(server.refreshCount, 0);
}

// The refresh is held for 150 ms so that other 401s arrive while it runs. They must share its
// outcome, and all fifty calls still have to end in 200.
TEST_F(InterceptorTest, FiftyConcurrent401sCauseExactlyOneRefresh)
{
    server.requireToken = true;
    server.refreshDelayMs = 150;
    storage->jwt = FakeApiServer::makeToken(600);
    storage->refresh = server.refreshToken;
    QList<QFuture<HttpResponse>> pending;
    // All are started before the first is awaited; awaiting inside this loop would send them one
    // after another and test nothing concurrent.
    for (int i = 0; i < 50; ++i)
        pending << client->get(QStringLiteral("/api/cinema/post/GetRecent"));
    int succeeded = 0;
    for (auto &future : pending)
        succeeded += statusOf(future) == 200 ? 1 : 0;
    EXPECT_EQ(succeeded, 50);
    EXPECT_EQ(server.refreshCount, 1);
    EXPECT_EQ(refreshCalls, 1);
}

// With reads that throw, a request still goes out without a token and a 401 passes on to the
// caller. The point is that neither leaves later requests waiting.
TEST_F(InterceptorTest, AFailingStoreDoesNotStallTheQueue)
{
    storage->failReads = true;
    EXPECT_EQ(getRecent().statusCode, 200);
    EXPECT_EQ(getRecent().statusCode, 200);
    server.requireToken = true;
    storage->refresh = server.refreshToken;
    EXPECT_EQ(statusOf(client->get(QStringLiteral("/api/cinema/post/GetRecent"))), 401);
    storage->failReads = false;
    // No jwt is stored and the server now asks for one, so this 200 can come only by way of a 401,
    // a refresh and a repetition. It also shows that the failed read left the refresh token in
    // place.
    EXPECT_EQ(getRecent().statusCode, 200) << "the error queue still runs after a throwing read";
}

TEST(HttpClientTest, EveryRequestHasATransferTimeout)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/slow", [](const FakeRequest &) {
        FakeReply reply = FakeReply::envelope(QJsonObject{});
        // Ten times the client's limit of 300 ms, so the time-out comes clearly before the answer
        // even on a slow machine.
        reply.delayMs = 3000;
        return reply;
    });
    HttpClient client(server.baseUrl());
    client.setDefaultTimeoutMs(300);
    try {
        await(client.get(QStringLiteral("/slow")));
        FAIL() << "expected a time-out";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::ReceiveTimeout);
        EXPECT_FALSE(error.response().has_value());
    }
}

TEST(HttpClientTest, JoinsAddressesAndDecodesByContentType)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    HttpClient client(server.baseUrl());
    // An absolute address is used as given, a doubled slash included.
    const HttpResponse text = await(client.get(server.makhzanAddress() + QStringLiteral("/base/info")));
    // The body begins like JSON but is kept as text: decoding goes by the content type, not by how
    // the body looks.
    EXPECT_FALSE(text.isJson());
    EXPECT_TRUE(text.textBody.startsWith(QLatin1Char('{')));
    // Needs escaping on the way: a bare "&" would end the value, and the server would read "a b"
    // and a stray "c".
    const HttpResponse json = await(client.get(QStringLiteral("/api/cinema/post/search"), {{"text", "a b&c"}}));
    EXPECT_TRUE(json.isJson());
    const auto searched = server.requestsTo(QStringLiteral("/api/cinema/post/search"));
    ASSERT_EQ(searched.size(), 1);
    EXPECT_EQ(searched[0].query.queryItemValue("text", QUrl::FullyDecoded), QStringLiteral("a b&c"));
    HttpRequestOptions doubled;
    // Joins the address, "/" and "/base/info", which gives two slashes in a row; resolve() must
    // keep both.
    doubled.path = server.makhzanAddress() + QStringLiteral("/") + QStringLiteral("/base/info");
    EXPECT_TRUE(client.resolve(doubled).toString().endsWith(QStringLiteral("/makhzan//base/info")));
    HttpRequestOptions relative;
    relative.path = QStringLiteral("/api/x");
    relative.queryParameters = {{"id", "5"}};
    // The base address ends in a slash and the path begins with one, and they are joined with a
    // single slash: "/api/x" with id 5 becomes "api/x?id=5" after the base.
    EXPECT_EQ(client.resolve(relative).toString(), server.baseUrl() + QStringLiteral("api/x?id=5"));
}

} // namespace

// One of every exchange that carries a secret, through the clients and the
// repositories as the container wires them: the log must show each exchange
// and none of the passwords, codes, tokens, keys or decrypted addresses.
#include "server_stack.h"

#include "core/util/analytics/ambilytics_session.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/api_services_impl.h"
#include "data/service/crypto/rsa_encrypter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

TEST(TrafficLogTest, EveryExchangeIsLoggedWithItsSecretsMasked)
{
    SnackBarRecorder snacks;
    ServerStack stack;
    FakeApiServer &server = stack.server;
    MemoryTokenStorage &storage = *stack.storage;

    // Accounts: password, verification code, new password, both tokens.
    server.refreshToken = secrets()[3];
    server.on("POST", "/api/client/login", [&](const FakeRequest &) {
        return FakeReply::envelope(JsonValue::object({{"jwtToken", server.accessToken},
                                                      {"refreshToken", secrets()[3]},
                                                      {"id", server.userId},
                                                      {"isNotVerified", false}})
                                       .toQJsonValue());
    });
    ASSERT_TRUE(await(stack.authRepository->login(QStringLiteral("0912000000"), secrets()[0])).isSuccess);
    ASSERT_TRUE(await(stack.authRepository->signup(QStringLiteral("Sara"), QStringLiteral("0912000000"), secrets()[0], 101))
                    .isSuccess);
    ASSERT_TRUE(await(stack.authRepository->signupVerify(secrets()[2])).isSuccess);
    ASSERT_TRUE(await(stack.authRepository->resetPassword(secrets()[2], secrets()[1])).isSuccess);

    // A 401 with a bearer token: refresh through "authDio" (refresh token out,
    // both tokens back) and the repetition with the new bearer token.
    server.refreshToken = secrets()[3];
    storage.refresh = secrets()[3];
    storage.jwt = FakeApiServer::makeToken(600);
    server.requireToken = true;
    ASSERT_EQ(await(stack.mainClient->get(QStringLiteral("/api/cinema/post/GetRecent"))).statusCode, 200);
    ASSERT_EQ(server.refreshCount, 1);
    server.requireToken = false;

    // The logout sends the refresh token in its body.
    storage.refresh = secrets()[3];
    ASSERT_TRUE(await(stack.authRepository->logout()).isSuccess);

    // The movie source: encrypted addresses in, decrypted links out.
    server.publicKeyPem = testKeyPair().publicPem;
    std::optional<MakhzanBaseInfo> stored;
    MakhzanRepositoryImpl movieSource(
        std::make_shared<MakhzanRemoteDataSourceImpl>(std::make_shared<MakhzanServiceImpl>(stack.makhzanDio)),
        [] { return vesk_future::ready<std::shared_ptr<const RsaEncrypter>>(
                 std::make_shared<RsaEncrypter>(testKeyPair().privatePem)); },
        MakhzanInfoStore{[&] { return stored; }, [&](const MakhzanBaseInfo &info) {
                             stored = info;
                             return vesk_future::readyVoid();
                         }});
    ASSERT_TRUE(await(movieSource.checkMakhzan(server.makhzanAddress())).isSuccess);
    const auto links = await(movieSource.getDownloadLinks(9));
    ASSERT_TRUE(links.isSuccess);
    ASSERT_EQ(links.value->size(), 1);
    ASSERT_TRUE(links.value->first().link.startsWith(QStringLiteral("https://cdn.example.org/")));

    // Analytics: the secret travels in the query of a request nobody logs.
    resetAnalytics();
    server.on("POST", "/mp/collect", [](const FakeRequest &) { return FakeReply::withStatus(204); });
    await(initAnalytics(QStringLiteral("inst-log"),
                        {QStringLiteral("http://127.0.0.1:%1").arg(server.port()), secrets()[4], QStringLiteral("app")}));
    QDeadlineTimer deadline(10000);
    while (server.countOf(QStringLiteral("/mp/collect")) < 1 && !deadline.hasExpired())
        spin(20);
    spin(200);
    resetAnalytics();
    ASSERT_EQ(server.countOf(QStringLiteral("/mp/collect")), 1);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/mp/collect")).first().query.toString().contains(secrets()[4]));

    const QStringList log = capturedLog();
    const QString text = log.join(QLatin1Char('\n'));

    // Each exchange shows up: the log is not silent, so its silence on secrets means something.
    for (const char *line : {"--> POST /api/client/login", "--> POST /api/client/signup", "--> POST /api/client/signupVerify",
                             "--> POST /api/client/resetPassword", "--> POST /api/client/refreshToken",
                             "<-- 200 POST /api/client/refreshToken", "--> GET /api/cinema/post/GetRecent",
                             "--> POST /api/client/logout",
                             "/makhzan/base/info", "/makhzan/content/9", "sendEvent AppLaunch response : 204"}) {
        EXPECT_TRUE(text.contains(QLatin1String(line))) << "missing from the log: " << line;
    }
    EXPECT_TRUE(text.contains(QLatin1String("Authorization: *****"))) << "the bearer header is masked";
    EXPECT_TRUE(text.contains(QLatin1String("\"password\":\"*****\"")));
    EXPECT_TRUE(text.contains(QLatin1String("\"verifyCode\":\"*****\"")));
    EXPECT_TRUE(text.contains(QLatin1String("\"newPassword\":\"*****\"")));
    EXPECT_TRUE(text.contains(QLatin1String("\"refreshToken\":\"*****\"")));
    EXPECT_TRUE(text.contains(QLatin1String("\"jwtToken\":\"*****\"")));

    static const QRegularExpression jwt(QStringLiteral("eyJ[A-Za-z0-9_-]{8,}"));
    static const QRegularExpression issuedRefresh(QStringLiteral("refresh-\\d+"));
    for (const QString &line : log) {
        for (const QString &secret : secrets())
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        EXPECT_FALSE(jwt.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(issuedRefresh.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("cdn.example.org"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("PRIVATE KEY"))) << line.toStdString();
    }
    EXPECT_TRUE(snacks.errors.isEmpty()) << snacks.errors.join(',').toStdString();
}

} // namespace

#include "server_test_support.h"

#include "data/service/http/http_logger.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpLoggerTest, MasksSecretsWhereverItWrites)
{
    QStringList lines;
    HttpLogger::setSink([&](const QString &line) { lines << line; });
    HttpLogger::Options all;
    all.requestHeaders = all.requestBody = all.responseBody = true;
    HttpLogger logger(all);

    HttpRequestOptions request;
    request.method = "POST";
    request.path = QStringLiteral("/api/client/resetPassword");
    request.setHeader("authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.e30.sig");
    request.data = JsonValue::object({{"clientId", "u"},
                                      {"verifyCode", server_test::secrets()[2]},
                                      {"newPassword", server_test::secrets()[1]},
                                      {"nested", JsonValue::array({JsonValue::object({{"password", server_test::secrets()[0]}})})}});
    server_test::await(logger.onRequest(request));

    HttpResponse response;
    response.statusCode = 200;
    response.requestOptions = request;
    response.jsonBody = JsonValue::object({{"v", JsonValue::object({{"jwtToken", "eyJhbGciOiJIUzI1NiJ9.e30.sig"},
                                                                    {"refreshToken", "refresh-secret-token"}})},
                                           {"i", true}});
    server_test::await(logger.onResponse(response));
    response.jsonBody.reset();
    response.textBody = QStringLiteral("plain text with refresh-secret-token inside");
    server_test::await(logger.onResponse(response));
    HttpLogger::setSink({});

    const QString all_lines = lines.join('\n');
    EXPECT_TRUE(all_lines.contains(QLatin1String("authorization: *****")));
    EXPECT_TRUE(all_lines.contains(QLatin1String("\"clientId\":\"u\"")));
    EXPECT_GE(all_lines.count(QLatin1String("*****")), 6);
    for (const QString &line : lines) {
        EXPECT_LE(line.size(), HttpLogger::kMaxWidth);
        for (const QString &secret : server_test::secrets())
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("eyJhbGci"))) << line.toStdString();
    }
}

} // namespace

#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "core/util/json/json_value.h"
#include "data/service/http/http_client.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

// A JSON object of about `bytes` bytes with one member per few dozen bytes:
// the shape that made key insertion quadratic.
QByteArray bigObject(qsizetype bytes)
{
    QByteArray body = "{";
    int i = 0;
    while (body.size() < bytes) {
        if (i > 0)
            body += ',';
        body += "\"key-" + QByteArray::number(i) + "\":\"value number " + QByteArray::number(i) + "\"";
        ++i;
    }
    body += ",\"key-0\":\"replaced\"}";
    return body;
}

} // namespace

// A large answer parses in linear time and off the UI thread: a timer on the
// UI thread keeps firing while it is decoded.
TEST(HttpClientTest, ALargeAnswerParsesWhileTheUiThreadServesItsTimer)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    const QByteArray body = bigObject(10 * 1024 * 1024);
    server.on("GET", "/big", [&](const FakeRequest &) {
        FakeReply reply;
        reply.body = body;
        return reply;
    });
    HttpClient client(server.baseUrl());
    client.setDefaultTimeoutMs(120000);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    sinceTick.start();
    timer.start();
    const HttpResponse answer = server_test::await(client.get(QStringLiteral("big")), 120000);
    timer.stop();

    ASSERT_TRUE(answer.jsonBody.has_value());
    const JsonValue &json = *answer.jsonBody;
    ASSERT_TRUE(json.isObject());
    EXPECT_GT(json.toObject().size(), size_t(200000));
    EXPECT_EQ(json.toObject().front().first, QStringLiteral("key-0")) << "a duplicate keeps its first place";
    EXPECT_EQ(json[QStringLiteral("key-0")].toString(), QStringLiteral("replaced"));
    EXPECT_EQ(json.toObject().back().first, QStringLiteral("key-%1").arg(json.toObject().size() - 1));

    // The same text parsed here, on the UI thread, blocks it this long; the
    // client's own decoding must not have.
    QElapsedTimer parse;
    parse.start();
    const JsonValue here = JsonValue::parse(body);
    const qint64 parseMs = parse.elapsed();
    EXPECT_EQ(here, json);
    std::printf("10 MB answer: parsed here in %lld ms; longest timer gap while the client read it: %lld ms\n",
                static_cast<long long>(parseMs), static_cast<long long>(longestGap));
    EXPECT_LT(longestGap, std::max<qint64>(parseMs, 50)) << "the UI thread was blocked by the parse";
}

TEST(HttpClientTest, AnAnswerOverTheLimitIsRefusedWithAClearError)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/big", [](const FakeRequest &) {
        FakeReply reply;
        reply.body = bigObject(3 * 1024 * 1024);
        return reply;
    });
    server.on("GET", "/small", [](const FakeRequest &) { return FakeReply::json(QJsonObject{{"a", 1}}); });
    HttpClient client(server.baseUrl());
    EXPECT_EQ(client.maxBodyBytes(), qint64(32) * 1024 * 1024) << "the setting's default";
    client.setMaxBodyBytes(1024 * 1024);
    try {
        server_test::await(client.get(QStringLiteral("big")));
        ADD_FAILURE() << "an answer over the limit was read";
    } catch (const HttpError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("too large"))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("1 MB"))) << error.message().toStdString();
    }
    const HttpResponse small = server_test::await(client.get(QStringLiteral("small")));
    ASSERT_TRUE(small.jsonBody.has_value());
    EXPECT_EQ((*small.jsonBody)[QStringLiteral("a")].toInt(), 1);
}

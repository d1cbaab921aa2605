// The real program on the loopback fake server: after the start-up it reaches
// the catalogue home, asks for its rows and loads their posters from the image
// host setting.
#include "app/app_run_env.h"
#include "support/fake_api_server.h"
#include "support/image_reply.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject catalogueItem(int id, const QString &poster)
{
    return QJsonObject{
        {"i", id},
        {"t", QJsonObject{{"e", QStringLiteral("Film %1").arg(id)}}},
        {"p", QJsonObject{{"e", "A plot."}}},
        {"f", QJsonObject{{"y", 2001}, {"a", 0}, {"t", 95}}},
        {"r", QJsonArray{}},
        {"e", 1},
        {"m", QJsonObject{{"p", QJsonObject{{"m", poster}}}, {"c", QJsonObject{{"m", "/c.png"}}}}},
        {"o", QJsonObject{{"a", QJsonObject{{"s", 7}}}, {"i", QJsonObject{{"s", 8.1}}}}},
        {"c", QJsonArray{}},
        {"l", QJsonObject{{"p", 1}, {"o", QJsonArray{}}}},
        {"g", QJsonArray{}},
    };
}

} // namespace

TEST(CatalogueEndToEnd, StartUpReachesTheCatalogueAndItsPostersComeFromTheImageHost)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"m", QJsonArray{catalogueItem(1, "/posters/one.png")}},
                                               {"t", QJsonArray{catalogueItem(2, "/posters/two.png")}}});
    });
    server.on("GET", "/posters/*", [](const FakeRequest &) { return pngReply(qRgb(0, 0, 0xFF), QSize(21, 30)); });
    // No newer version, so the start-up goes straight on to the catalogue.
    server.on("GET", "/api/config/setting", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"vc", 1}, {"fu", false}, {"um", "update"}});
    });
    server.on("POST", "/mp/collect", [](const FakeRequest &) { return FakeReply::withStatus(204); });

    RunEnv env;
    env.env.insert(QStringLiteral("VESK_API_HOST"), server.baseUrl());
    env.env.insert(QStringLiteral("VESK_IMAGE_HOST"), server.baseUrl() + QStringLiteral("//"));
    env.env.insert(QStringLiteral("VESK_ANALYTICS_HOST"), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    env.env.insert(QStringLiteral("VESK_TRANSLATE_HOST"), QStringLiteral("http://127.0.0.1:1/"));
    App app;
    app.start(env);

    ASSERT_TRUE(app.waitToSay(QStringLiteral("CinemaViewModel init"), 120000)) << app.log();
    EXPECT_TRUE(waitUntil([&] { return server.countOf(QStringLiteral("/api/cinema/post/GetRecent")) >= 1; }, 60000))
        << app.log();
    // Both rows' cards are built and ask the image host (one slash kept) for their posters.
    EXPECT_TRUE(waitUntil([&] {
        return server.countOf(QStringLiteral("/posters/one.png")) >= 1 && server.countOf(QStringLiteral("/posters/two.png")) >= 1;
    }, 60000)) << app.log();
    EXPECT_EQ(server.countOf(QStringLiteral("/api/cinema/post/GetRecent")), 1) << "one request at start";
    // Posters are kept in the disk cache under the run's own cache folder.
    EXPECT_TRUE(waitUntil([&] {
        return !QDir(env.dir.filePath(QStringLiteral("cache"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }, 20000));
}

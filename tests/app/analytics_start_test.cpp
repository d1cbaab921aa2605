// The real program's start with its analytics session: the launch event reaches
// the collection endpoint on loopback, and a host that cannot be reached
// neither blocks nor fails the start. The program's output never shows the secret.
#include "app/app_run_env.h"
#include "support/fake_api_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

const QString kSecret = QStringLiteral("Ab3dE6gH9jK2mN5pQ8sT1v");

// A run whose analytics go to the given host and whose API calls go to apiHost.
struct AnalyticsRun
{
    RunEnv env;
    App app;

    void start(const QString &analyticsHost, const QString &apiHost)
    {
        env.env.insert(QStringLiteral("VESK_ANALYTICS_HOST"), analyticsHost);
        env.env.insert(QStringLiteral("VESK_ANALYTICS_API_SECRET"), kSecret);
        env.env.insert(QStringLiteral("VESK_ANALYTICS_APP_ID"), QStringLiteral("1:42:linux:start"));
        env.env.insert(QStringLiteral("VESK_API_HOST"), apiHost);
        app.start(env);
    }
    bool shown() { return app.said(QStringLiteral("Window shown")); }
};

TEST(AnalyticsStart, TheLaunchEventReachesTheEndpointAndTheSecretStaysOutOfTheOutput)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.on("POST", "/mp/collect", [](const FakeRequest &) { return FakeReply::withStatus(204); });
    AnalyticsRun run;
    run.start(QStringLiteral("http://127.0.0.1:%1").arg(server.port()), server.baseUrl());

    // The post is not awaited by the start: the program says when its answer came.
    ASSERT_TRUE(run.app.waitToSay(QStringLiteral("sendEvent AppLaunch response : 204"), 60000)) << run.app.log();
    ASSERT_GE(server.countOf(QStringLiteral("/mp/collect")), 1);
    const FakeRequest launch = server.requestsTo(QStringLiteral("/mp/collect")).first();
    EXPECT_EQ(launch.query.queryItemValue(QStringLiteral("firebase_app_id"), QUrl::FullyDecoded), QStringLiteral("1:42:linux:start"));
    EXPECT_EQ(launch.query.queryItemValue(QStringLiteral("api_secret"), QUrl::FullyDecoded), kSecret);
    const QJsonObject event = launch.json().value("events").toArray().first().toObject();
    EXPECT_EQ(event.value("name").toString(), QStringLiteral("AppLaunch"));
    const QString instanceId = launch.json().value("app_instance_id").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{14}4[0-9a-f]{4}[89ab][0-9a-f]{12}$")).match(instanceId).hasMatch())
        << instanceId.toStdString();
    EXPECT_TRUE(waitUntil([&] { return run.shown(); }, 60000)) << run.app.log();
    // The start-up screen's own calls (each logged by the HTTP client) have been made.
    EXPECT_TRUE(waitUntil([&] { return server.countOf(QStringLiteral("/api/config/setting")) >= 1; }, 60000))
        << run.app.log();

    run.app.process.kill();
    run.app.process.waitForFinished(5000);
    EXPECT_FALSE(run.app.read().contains(kSecret)) << "the analytics secret reached the program's output";
    QSettings prefs(run.env.preferencesFile(), QSettings::IniFormat);
    // The preferences file tags each text with its type.
    EXPECT_TRUE(prefs.value(QStringLiteral("_ANALYTICS_APP_INSTANCE_ID")).toString().endsWith(instanceId))
        << "the session runs with the stored identifier";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(prefs.value(QStringLiteral("userId")).toString())
                    .hasMatch())
        << prefs.value(QStringLiteral("userId")).toString().toStdString();
}

TEST(AnalyticsStart, AnUnreachableEndpointDoesNotHoldUpTheStart)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    // A port nobody listens on (connections are refused) and a server that
    // takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });
    for (const QString &host : {QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())}) {
        SCOPED_TRACE(host.toStdString());
        AnalyticsRun run;
        run.start(host, QStringLiteral("http://127.0.0.1:1/"));
        EXPECT_TRUE(waitUntil([&] { return run.shown(); }, 60000)) << run.app.log();
        EXPECT_EQ(run.app.process.state(), QProcess::Running);
        if (host.endsWith(QString::number(silent.serverPort())))
            EXPECT_TRUE(waitUntil([&] { return !held.isEmpty(); }, 10000)) << "the launch event was under way";
        EXPECT_FALSE(run.app.read().contains(kSecret));
    }
}

} // namespace

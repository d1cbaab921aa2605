// The real program on canned answers: "--env test" reaches the catalogue with
// every outside host (API, images, analytics, translation, movie source) set to
// a recording loopback server that sees no request, the default "prod" asks
// that server, and an unknown environment is refused.

#include "app_run_env.h"
#include "data/local/lite_db_zip_fixture.h"
#include "support/fake_api_server.h"

#include "core/config/app_config.h"
#include "data/datasource/local/local_db_settings.h"

#include <gtest/gtest.h>

namespace {

// A run with a dictionary of its own of three words, so the first-run import is short.
struct MockRun
{
    RunEnv env;
    App app;
    FakeApiServer server;

    MockRun()
    {
        EXPECT_TRUE(server.start());
        const QString asset = env.dir.filePath(QStringLiteral("dictionary.asset"));
        QFile file(asset);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray words =
            R"([{"i":1,"t":"run","d":[{"i":1,"t":"to move fast","ot":"verb"}],"st":[{"i":1,"t":"run","ei":1}]}])";
        file.write(lite_db_fixture::aesZip(words, getLiteDbPassword(LocalDbSettings::fromConfig(TestConfig())).toUtf8()));
        file.close();
        env.env.insert(QStringLiteral("VESK_DICTIONARY_ASSET"), asset);
        // Every outside host the settings name is the recording server: under
        // "test" none of them may hear a request.
        for (const char *name : {"VESK_API_HOST", "VESK_IMAGE_HOST", "VESK_ANALYTICS_HOST", "VESK_TRANSLATE_HOST",
                                 "VESK_DEFAULT_MAKHZAN_ADDRESS"})
            env.env.insert(QString::fromLatin1(name), server.baseUrl());
    }
    ~MockRun()
    {
        if (app.process.state() != QProcess::NotRunning) {
            app.process.kill();
            app.process.waitForFinished(5000);
        }
    }
};

TEST(MockEnvironment, TestRunsOnCannedAnswersWithoutAskingTheServers)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    struct Launch
    {
        QStringList args;
        QString variable;
    };
    for (const Launch &launch : {Launch{{"--env", "test"}, {}}, Launch{{}, QStringLiteral("test")}}) {
        SCOPED_TRACE(launch.args.isEmpty() ? "VESK_ENV" : "--env");
        MockRun run;
        if (!launch.variable.isEmpty())
            run.env.env.insert(QStringLiteral("VESK_ENV"), launch.variable);
        run.app.start(run.env, launch.args);
        ASSERT_TRUE(run.app.waitToSay(QStringLiteral("destination : /cinema"), 180000)) << run.app.log();
        // The start-up asked for the configuration, answered by the canned file a second later.
        ASSERT_TRUE(run.app.waitToSay(QStringLiteral("/api/config/setting?platform=2"), 30000)) << run.app.log();
        // The home's rows came, and with them their posters from the program's own loopback server;
        // the analytics events were logged, not posted.
        ASSERT_TRUE(run.app.waitToSay(QStringLiteral("/api/cinema/post/GetRecent"), 30000)) << run.app.log();
        EXPECT_TRUE(run.app.said(QStringLiteral("Canned images and films served at http://127.0.0.1:"))) << run.app.log();
        ASSERT_TRUE(run.app.waitToSay(QStringLiteral("sendEvent ScreenView not sent"), 30000)) << run.app.log();
        EXPECT_TRUE(run.app.said(QStringLiteral("sendEvent AppLaunch not sent"))) << run.app.log();
        EXPECT_FALSE(run.app.said(QStringLiteral(" response : "))) << run.app.log();
        EXPECT_TRUE(run.server.requests().isEmpty()) << run.server.requests().first().path.toStdString();
    }
}

TEST(MockEnvironment, ProdIsTheDefaultAndAsksTheServer)
{
    MockRun run;
    run.app.start(run.env);
    ASSERT_TRUE(waitUntil([&] { return run.server.countOf(QStringLiteral("/api/config/setting")) > 0; }, 180000))
        << run.app.log();
    // The canned images and films are served under "test" only.
    EXPECT_FALSE(run.app.said(QStringLiteral("Canned images and films served"))) << run.app.log();
}

TEST(MockEnvironment, AnUnknownEnvironmentIsRefused)
{
    RunEnv env;
    App app;
    app.start(env, {"--env", "staging"});
    ASSERT_TRUE(app.process.waitForFinished(30000));
    EXPECT_EQ(app.process.exitCode(), 2);
    EXPECT_TRUE(app.read().contains(QStringLiteral("unknown environment \"staging\""))) << app.log();
}

} // namespace

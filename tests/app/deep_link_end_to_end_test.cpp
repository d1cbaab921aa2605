// The real program and scheme links: the start registers the program as the
// scheme's handler in its private XDG folders, xdg-open hands a link to the
// running instance through a second launch, and the player opens with the
// link's values.
#include "app/app_run_env.h"
#include "support/scheme_link.h"
#include "support/fake_api_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {

QString link(const QByteArray &json) { return schemeLink(json); }

// The player locations the program opened for links, in order.
QList<QUrlQuery> playerOpenings(const QString &output)
{
    QList<QUrlQuery> found;
    const QString marker = QStringLiteral("A link opens the player: /player?");
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(marker);
        if (at >= 0)
            found << QUrlQuery(line.mid(at + marker.size()).trimmed());
    }
    return found;
}

QString value(const QUrlQuery &q, const char *key) { return q.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); }

struct LinkRun
{
    FakeApiServer server;
    RunEnv env;
    App app;

    LinkRun()
    {
        if (!server.start())
            throw std::runtime_error("no loopback port");
        // No newer version: the start goes straight on to the catalogue.
        server.on("GET", "/api/config/setting", [](const FakeRequest &) {
            return FakeReply::envelope(QJsonObject{{"vc", 0}, {"fu", false}});
        });
        env.env.insert(QStringLiteral("VESK_API_HOST"), server.baseUrl());
        env.env.insert(QStringLiteral("VESK_ANALYTICS_HOST"), QStringLiteral("http://127.0.0.1:1"));
        // Only the run's own folders name a handler.
        env.env.insert(QStringLiteral("XDG_DATA_DIRS"), env.dir.filePath(QStringLiteral("none")));
        env.env.insert(QStringLiteral("XDG_CONFIG_DIRS"), env.dir.filePath(QStringLiteral("none")));
    }
    QList<QUrlQuery> openings() { return playerOpenings(app.read()); }
};

TEST(DeepLinkEndToEnd, StartedWithALinkThePlayerOpensOverTheCatalogue)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    LinkRun run;
    run.app.start(run.env, {link(R"({"code":"sub-1","id":41,"video":"https://cdn.example.org/a.mp4","image":"p/a.jpg"})")});
    ASSERT_TRUE(run.app.waitToSay(QStringLiteral("destination : /cinema"), 90000)) << run.app.log();
    ASSERT_TRUE(waitUntil([&] { return !run.openings().isEmpty(); }, 30000)) << run.app.log();
    const QUrlQuery opened = run.openings().first();
    EXPECT_EQ(value(opened, "subtitleCode"), QStringLiteral("sub-1"));
    EXPECT_EQ(value(opened, "subtitleId"), QStringLiteral("41"));
    EXPECT_EQ(value(opened, "videoUrl"), QStringLiteral("https://cdn.example.org/a.mp4"));
    EXPECT_EQ(value(opened, "backgroundImage"), QStringLiteral("p/a.jpg"));
    EXPECT_TRUE(run.app.waitToSay(QStringLiteral("destination : /player"), 30000)) << run.app.log();
    const QString out = run.app.read();
    EXPECT_LT(out.indexOf(QStringLiteral("destination : /cinema")), out.indexOf(QStringLiteral("destination : /player")));
}

TEST(DeepLinkEndToEnd, XdgOpenHandsALinkToTheRunningProgram)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-open is not installed (xdg-utils)";
    LinkRun run;
    run.app.start(run.env);
    ASSERT_TRUE(run.app.waitToSay(QStringLiteral("destination : /cinema"), 90000)) << run.app.log();
    const QString entry = run.env.dir.filePath(QStringLiteral("data/applications/vesk-player-vesklink.desktop"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(run.env.dir.filePath(QStringLiteral("config/mimeapps.list"))); }, 30000))
        << "the start registers the scheme";
    ASSERT_TRUE(QFile::exists(entry));

    auto open = [&](const QString &url) {
        QProcess xdg;
        xdg.setProcessEnvironment(run.env.env);
        xdg.setProcessChannelMode(QProcess::MergedChannels);
        xdg.start(QStringLiteral("xdg-open"), {url});
        const bool ended = xdg.waitForFinished(60000);
        return std::make_pair(ended && xdg.exitStatus() == QProcess::NormalExit ? xdg.exitCode() : -1,
                              QString::fromUtf8(xdg.readAll()));
    };
    // xdg-open waits for the handler it starts: the second launch hands the link over and ends.
    const auto [code, said] = open(link(R"({"code":"sub-2","id":7,"video":"https://cdn.example.org/b.mp4"})"));
    EXPECT_EQ(code, 0) << said.toStdString();
    ASSERT_TRUE(waitUntil([&] { return run.openings().size() == 1; }, 30000)) << run.app.log();
    EXPECT_EQ(value(run.openings()[0], "subtitleCode"), QStringLiteral("sub-2"));
    EXPECT_EQ(value(run.openings()[0], "subtitleId"), QStringLiteral("7"));
    EXPECT_EQ(value(run.openings()[0], "videoUrl"), QStringLiteral("https://cdn.example.org/b.mp4"));

    // A local file is never handed to the player: it opens with the subtitle alone.
    const auto [code2, said2] = open(link(R"({"code":"sub-3","video":"file:///etc/passwd"})"));
    EXPECT_EQ(code2, 0) << said2.toStdString();
    ASSERT_TRUE(waitUntil([&] { return run.openings().size() == 2; }, 30000)) << run.app.log();
    EXPECT_EQ(value(run.openings()[1], "subtitleCode"), QStringLiteral("sub-3"));
    EXPECT_EQ(value(run.openings()[1], "videoUrl"), QString());
    EXPECT_TRUE(run.app.said(QStringLiteral("Link video dropped"))) << run.app.log();
    EXPECT_EQ(run.app.process.state(), QProcess::Running);
}

} // namespace

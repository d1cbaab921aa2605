// Every way of ending the real program closes the box store first: the windows
// hide, queued writes finish, every box closes and no lock file is left.
#include "app/app_run_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <csignal>

namespace {

struct QuitCase
{
    const char *name;
    std::function<void(App &)> quit;
};

void sendSignal(App &app, int signal) { ::kill(pid_t(app.process.processId()), signal); }

} // namespace

TEST(Quit, everyWayOutClosesTheStore)
{
    const QList<QuitCase> cases = {
        {"SIGTERM", [](App &app) { sendSignal(app, SIGTERM); }},
        {"SIGINT", [](App &app) { sendSignal(app, SIGINT); }},
        {"close button", [](App &app) {
             // The title bar's close button, at its end; a click may meet the
             // window of a test beside this one, so it is repeated until the end.
             const qulonglong window = findWindow(app.process.processId(), QStringLiteral("^V E S K Player$"));
             waitUntil([&] {
                 runTool(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(window)});
                 runTool(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                          QStringLiteral("880"), QStringLiteral("15"), QStringLiteral("click"), QStringLiteral("1")});
                 return app.process.waitForFinished(2000);
             }, 20000);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunEnv env;
        App app;
        app.start(env);
        // Once the start-up work (the first run's dictionary import) is done.
        ASSERT_TRUE(waitUntil([&] {
            app.read();
            return findWindow(app.process.processId(), QStringLiteral("^V E S K Player$")) != 0
                && app.said(QStringLiteral("destination : /cinema"));
        }, 90000)) << app.log();
        const QRegularExpressionMatch where
            = QRegularExpression(QStringLiteral("getApplicationSupportDirectory : (\\S+)")).match(app.read());
        ASSERT_TRUE(where.hasMatch()) << app.log();
        const QDir boxDir(where.captured(1));
        ASSERT_FALSE(boxDir.entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty()) << "the boxes are open";

        c.quit(app);
        ASSERT_TRUE(app.process.state() == QProcess::NotRunning || app.process.waitForFinished(20000)) << app.log();
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << app.log();
        EXPECT_EQ(app.process.exitCode(), 0) << app.log();
        EXPECT_TRUE(app.said(QStringLiteral("Store closed"))) << app.log();
        EXPECT_EQ(boxDir.entryList({QStringLiteral("*.lock")}, QDir::Files), QStringList()) << "a lock file is left";
    }
}

/*
 * Runs the analytics session and service against a local fake HTTP server and checks which events
 * reach the collection path and in what form. Initialisation changes state that is reached through
 * free functions, so the fixture resets it before and after each of its tests. Tests that expect
 * traffic start the session first, perform their actions and then wait on the server's request
 * count before they read the posts. Tests that expect silence pause and then look for an empty
 * list or a zero count. The identifier test at the end needs neither the server nor a session.
 */
#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "core/util/analytics/ambilytics_session.h"
#include "core/util/analytics/analytic_service.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

class AnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetAnalytics();
        // The port in the settings below is read from the running server, so the start must come
        // first. A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(server.start());
        server.on("POST", "/mp/collect", [](const FakeRequest &) { return FakeReply::withStatus(204); });
        settings = {QStringLiteral("http://127.0.0.1:%1").arg(server.port()), secrets()[4],
                    QStringLiteral("1:123:android:abc")};
    }
    void TearDown() override { resetAnalytics(); }

    // Polls every 20 ms for up to ten seconds until enough posts have arrived, then listens a
    // little longer so that a surplus post ends up in the list too. On a timeout it returns what
    // there is, so callers compare the size themselves.
    QList<FakeRequest> waitForEvents(int count)
    {
        QDeadlineTimer deadline(10000);
        while (server.countOf(QStringLiteral("/mp/collect")) < count && !deadline.hasExpired())
            spin(20);
        spin(100); // nothing more should arrive
        return server.requestsTo(QStringLiteral("/mp/collect"));
    }

    // Reads only the first entry of the events list. A body without events gives an empty object,
    // so a caller's checks fail on missing values instead of crashing.
    static QJsonObject event(const FakeRequest &request)
    {
        return request.json().value("events").toArray().first().toObject();
    }

    FakeApiServer server;
    AnalyticsSettings settings;
};

TEST_F(AnalyticsTest, NothingIsSentBeforeInitialisation)
{
    sendEvent(QStringLiteral("ScreenView"), {{"screen_name", "/cinema"}});
    AnalyticService service({std::make_shared<MyAnalyticStrategy>()});
    service.performAction(MovieViewAction());
    // Silence cannot be polled for, so a fixed pause gives a stray post time to arrive before the
    // count.
    spin(300);
    EXPECT_EQ(server.countOf(QStringLiteral("/mp/collect")), 0);

    // A failing preferences write leaves analytics off.
    await(initAnalytics(QStringLiteral("inst-1"), settings, []() -> QFuture<void> {
        return vesk_future::failedWith<void>(std::runtime_error("preferences unavailable"));
    }));
    // Reaching this line also shows that the failed write did not come out of the await as an
    // exception.
    EXPECT_FALSE(isAnalyticsInitialised());
    sendEvent(QStringLiteral("ScreenView"), {});
    spin(300);
    EXPECT_EQ(server.countOf(QStringLiteral("/mp/collect")), 0);
}

TEST_F(AnalyticsTest, LaunchEventCarriesTheBodyQueryAndHeaders)
{
    bool userIdStored = false;
    await(initAnalytics(QStringLiteral("inst-1"), settings, [&]() {
        userIdStored = true;
        return vesk_future::readyVoid();
    }));
    ASSERT_TRUE(isAnalyticsInitialised());
    EXPECT_TRUE(userIdStored);
    await(initAnalytics(QStringLiteral("inst-2"), settings)); // a second start changes nothing
    const auto posted = waitForEvents(1);
    ASSERT_EQ(posted.size(), 1);
    const FakeRequest &request = posted[0];
    // The whole query is compared, which fixes the order of the two parameters and rules out
    // further ones.
    EXPECT_EQ(request.query.toString(QUrl::FullyDecoded),
              QStringLiteral("firebase_app_id=1:123:android:abc&api_secret=") + secrets()[4]);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The language depends on the machine, so only the shape is checked: "en" and "en-US" both
    // match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{2,3}(-[A-Za-z0-9]+)?$"))
                    .match(QString::fromLatin1(request.header("Accept-Language")))
                    .hasMatch())
        << request.header("Accept-Language").toStdString();
    // The ordered writer: the session's own parameters first, the event's after them.
    static const QRegularExpression exact(QStringLiteral(
        R"(^\{"app_instance_id":"inst-1","events":\[\{"name":"AppLaunch","params":\{"engagement_time_msec":\d+,)"
        R"("session_id":"[^"]+Z","platform":"windows"\}\}\]\}$)"));
    // The raw text is matched because a parsed QJsonObject sorts its keys and would hide the
    // order. The engagement time and session id differ from run to run and are matched by shape.
    EXPECT_TRUE(exact.match(QString::fromUtf8(request.body)).hasMatch()) << request.body.toStdString();
    const QJsonObject body = request.json();
    EXPECT_EQ(body.value("app_instance_id").toString(), QStringLiteral("inst-1"));
    const QJsonObject launch = event(request);
    EXPECT_EQ(launch.value("name").toString(), QStringLiteral("AppLaunch"));
    const QJsonObject params = launch.value("params").toObject();
    EXPECT_EQ(params.value("platform").toString(), QStringLiteral("windows"));
    // The default of -1 makes a missing or non-numeric value fail, where the usual default of 0
    // would pass.
    EXPECT_GE(params.value("engagement_time_msec").toDouble(-1), 0);
    EXPECT_TRUE(params.value("session_id").toString().endsWith(QLatin1Char('Z')));
    EXPECT_TRUE(QDateTime::fromString(params.value("session_id").toString(), Qt::ISODateWithMs).isValid());
    // The secret travels only in the query, and the log shows the event without it.
    EXPECT_FALSE(request.body.contains(secrets()[4].toUtf8()));
    EXPECT_FALSE(capturedLog().filter(QStringLiteral("sendEvent AppLaunch response : 204")).isEmpty());
}

TEST_F(AnalyticsTest, ServiceSendsActionsAndDropsReservedNames)
{
    await(initAnalytics(QStringLiteral("inst-1"), settings));
    // The launch event is waited for and then cleared, so the count of three below covers the
    // actions alone.
    waitForEvents(1);
    server.clearRequests();
    AnalyticService service({std::make_shared<MyAnalyticStrategy>()});
    service.performAction(ScreenViewAction(QStringLiteral("/cinema")));
    service.performAction(BaseAnalyticAction(QStringLiteral("screen_view"), {}));
    service.performAction(NewInstallAction(QStringLiteral("1.0.0"), 2, QStringLiteral("CafeBazaar")));
    service.performAction(BaseAnalyticAction(QStringLiteral("Custom"), {{"session_id", "mine"}}));
    // Four actions give three posts, because the one named screen_view is dropped.
    const auto posted = waitForEvents(3);
    ASSERT_EQ(posted.size(), 3);
    // Keyed by event name, so the checks do not depend on the order in which the posts arrive.
    QMap<QString, QJsonObject> byName;
    for (const FakeRequest &request : posted)
        byName.insert(event(request).value("name").toString(), event(request).value("params").toObject());
    EXPECT_FALSE(byName.contains(QStringLiteral("screen_view")));
    EXPECT_EQ(byName.value("ScreenView").value("screen_name").toString(), QStringLiteral("/cinema"));
    const QJsonObject install = byName.value("AppInstall");
    EXPECT_EQ(install.value("version").toString(), QStringLiteral("1.0.0"));
    EXPECT_EQ(install.value("platorm").toInt(), 2);
    EXPECT_EQ(install.value("downloadSource").toString(), QStringLiteral("CafeBazaar"));
    EXPECT_EQ(byName.value("Custom").value("session_id").toString(), QStringLiteral("mine"))
        << "an action's own parameter replaces the session's";
}

// The canned environment's session logs every event in place of its post: the
// collection endpoint, though set and listening, hears nothing.
TEST_F(AnalyticsTest, ASessionThatDoesNotSendOnlyLogsItsEvents)
{
    // Has to be set before initialisation, which is handed the settings.
    settings.send = false;
    // Earlier tests may have logged the same events, and the checks below expect exactly one line
    // for each name, so the older part of the log is skipped.
    const qsizetype before = capturedLog().size();
    await(initAnalytics(QStringLiteral("inst-1"), settings));
    ASSERT_TRUE(isAnalyticsInitialised());
    AnalyticService service({std::make_shared<MyAnalyticStrategy>()});
    service.performAction(ScreenViewAction(QStringLiteral("/cinema")));
    service.performAction(MovieViewAction());
    // With no post to end the wait, this call runs to its full ten-second limit.
    EXPECT_TRUE(waitForEvents(1).isEmpty());
    const QStringList log = capturedLog().mid(before);
    for (const char *name : {"AppLaunch", "ScreenView", "MovieView"})
        EXPECT_EQ(log.filter(QStringLiteral("sendEvent %1 not sent").arg(QLatin1String(name))).size(), 1)
            << name << "\n" << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("response :")).isEmpty());
    EXPECT_TRUE(log.filter(secrets()[4]).isEmpty());
}

TEST(UniqIdGeneratorTest, VersionAndVariantDigits)
{
    // 32 hex digits without hyphens, with 4 at index 14 and one of 8, 9, a or b at index 19.
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{14}4[0-9a-f]{4}[89ab][0-9a-f]{12}$"));
    // A random digit would fit the first fixed place once in 16 and the second once in 4, so
    // twenty rounds make a lucky pass very unlikely.
    for (int i = 0; i < 20; ++i) {
        const QString id = UniqIdGenerator::generate();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    }
}

} // namespace

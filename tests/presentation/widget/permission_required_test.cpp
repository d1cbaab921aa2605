/*
 * Checks that a QML PermissionRequired item stays empty and without size while an expired token is
 * being refreshed, and creates its child only when the renewed token grants the permission. The
 * fixture puts a PermissionProvider built from two callbacks into the global ServiceLocator: one
 * hands out the stored token, the other opens a refresh that the test itself finishes. The second
 * test takes its provider from an AuthStack with a slow refresh and asks three questions at once.
 * The locator is shared by the whole process, so both tests reset it before and after use.
 */
#include "core/authorize/permission_provider.h"
#include "core/navigation/app_router.h"
#include "core/navigation/route_guard.h"
#include "support/auth_stack.h"
#include "core/di/service_locator.h"
#include "core/util/jwt_helper.h"
#include "support/future_wait.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Joins header, claims and a fixed third part with dots, the first two in unpadded base64url. The
// exp claim replaces one already in claims, and a negative offset makes an expired token: -60 puts
// exp one minute in the past.
QString jwt(QJsonObject claims, qint64 expiresInSeconds)
{
    claims.insert(QStringLiteral("exp"), double(QDateTime::currentSecsSinceEpoch() + expiresInSeconds));
    auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"none"})") + '.' + part(QJsonDocument(claims).toJson(QJsonDocument::Compact))
                               + ".c2ln");
}

// The stored token has expired; the refresh stores `renewed` once it is let go.
class PermissionRequiredTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        // The callbacks capture the fixture and read its fields when called, so a later change to
        // `stored` reaches the provider without registering it again.
        c.registerSingleton<PermissionProvider>(std::make_shared<PermissionProvider>(
            [this] {
                QPromise<std::optional<QString>> read;
                read.start();
                read.addResult(stored);
                read.finish();
                return read.future();
            },
            [this] {
                ++refreshes;
                // Assigning a new promise drops the one before it, so finishRefresh can end only
                // the latest refresh.
                refresh = std::make_shared<QPromise<void>>();
                refresh->start();
                return refresh->future();
            }));
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override { ServiceLocator::instance().reset(); }

    void finishRefresh()
    {
        // The new token must be in place before the promise finishes, since whoever waits on the
        // refresh may read the token straight away. A refresh must have started by then, because
        // `refresh` is null until the first one.
        stored = renewed;
        refresh->finish();
    }

    // The caller owns the item. A failed creation is only recorded here and null is returned, so
    // callers must still check the result.
    QQuickItem *make()
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Vesk\n"
                          "PermissionRequired { permission: 1000101\n"
                          "  Rectangle { objectName: \"presenterButton\"; implicitWidth: 40; implicitHeight: 20 } }",
                          QUrl());
        auto *item = qobject_cast<QQuickItem *>(component.create());
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        return item;
    }

    QQmlEngine engine;
    std::optional<QString> stored;
    std::optional<QString> renewed;
    std::shared_ptr<QPromise<void>> refresh;
    int refreshes = 0;
};

// Null means the child does not exist at all, which is stronger than being hidden.
QQuickItem *child(QQuickItem *gate) { return gate->findChild<QQuickItem *>(QStringLiteral("presenterButton")); }

TEST_F(PermissionRequiredTest, ChildOnlyAfterATrueAnswer)
{
    struct Case
    {
        const char *name;
        QString renewed;
        bool shown;
    };
    const Case cases[] = {
        {"presenter after the refresh", jwt({{"permissions", "[5,1000101]"}}, 3600), true},
        {"other permissions after the refresh", jwt({{"permissions", "[5]"}}, 3600), false},
    };
    for (const Case &c : cases) {
        // The expired token does hold the permission, so an item that trusted its old claims would
        // show the child too early.
        stored = jwt({{"permissions", "[1000101]"}}, -60);
        renewed = c.renewed;
        refreshes = 0;
        std::unique_ptr<QQuickItem> gate(make());
        ASSERT_TRUE(gate);
        bool everShown = false;
        // Catches a child that appears briefly and vanishes again, which the size checks at fixed
        // moments would miss.
        QObject::connect(gate.get(), &QQuickItem::widthChanged, gate.get(), [&] { everShown |= gate->width() > 0; });
        ASSERT_TRUE(waitUntil([&] { return refreshes == 1; })) << c.name;
        // Pending: nothing, of no size.
        QCoreApplication::processEvents();
        EXPECT_TRUE(gate->property("pending").toBool()) << c.name;
        EXPECT_EQ(child(gate.get()), nullptr) << c.name;
        EXPECT_EQ(gate->width(), 0) << c.name;
        EXPECT_EQ(gate->height(), 0) << c.name;
        finishRefresh();
        if (c.shown) {
            ASSERT_TRUE(waitUntil([&] { return child(gate.get()) != nullptr; })) << c.name;
            EXPECT_EQ(gate->width(), 40) << c.name;
            EXPECT_EQ(gate->height(), 20) << c.name;
        } else {
            // A refusal creates nothing to wait for, so the end of pending is the signal; the
            // extra event pass gives a late child the chance to show up.
            ASSERT_TRUE(waitUntil([&] { return !gate->property("pending").toBool(); })) << c.name;
            QCoreApplication::processEvents();
            EXPECT_EQ(child(gate.get()), nullptr) << c.name;
            EXPECT_FALSE(everShown) << c.name;
        }
    }
}

// The account page's three questions at once, with an expired token: the
// guard's, the account information and the presenter button's.
TEST(PermissionRequiredAccount, OneRefreshForTheWholePage)
{
    AuthStack stack(QStringLiteral("account-page"));
    stack.nextClaims = {{"isVerified", "true"}, {"permissions", "[5,1000101]"}, {"name", "Sara"}};
    // Keeps the refresh open long enough for the guard, the account query and the item to ask
    // while it is still running.
    stack.refreshDelayMs = 300;
    // The expired token has no permissions claim, so the child can only come from the renewed
    // claims.
    stack.signIn(FakeApiServer::makeToken(-60, {{"isVerified", "true"}}));
    auto &c = ServiceLocator::instance();
    c.reset();
    c.setEnvironment(QStringLiteral("test"));
    c.registerSingleton<PermissionProvider>(stack.provider);
    AppRouter router;
    router.setRedirect(routeGuard);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vesk\nPermissionRequired { Rectangle { objectName: \"presenterButton\"; "
                      "implicitWidth: 40; implicitHeight: 20 } }",
                      QUrl());
    router.go(QStringLiteral("/account"));
    auto info = stack.provider->getAccountInfo();
    std::unique_ptr<QQuickItem> gate(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(gate) << component.errorString().toStdString();

    ASSERT_TRUE(waitFor(info, 20000));
    ASSERT_TRUE(info.result().has_value());
    EXPECT_EQ(info.result()->name, QStringLiteral("Sara"));
    ASSERT_TRUE(waitUntil([&] { return router.top() != nullptr; }, 20000));
    EXPECT_EQ(router.top()->match.path, QStringLiteral("/account"));
    ASSERT_TRUE(waitUntil([&] { return child(gate.get()) != nullptr; }, 20000));
    EXPECT_EQ(stack.refreshes, 1);
    EXPECT_EQ(stack.spentSent, 0);
    EXPECT_EQ(stack.stored(QStringLiteral("jwt")), stack.issuedJwt) << "the user stays logged in";
    gate.reset();
    c.reset();
}

} // namespace

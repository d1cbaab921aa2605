#include "page/video_play/wake_lock.h"
#include "support/future_wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

// A screen-saver service on the test's private session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
public slots:
    uint Inhibit(const QString &app, const QString &reason)
    {
        calls << "Inhibit:" + app;
        return 42;
    }
    void UnInhibit(uint cookie) { calls << "UnInhibit:" + QString::number(cookie); }
};

namespace {

TEST(WakeLock, holdsTheScreenSaverWhilePlaying)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeScreenSaver service;
    // The test bus is shared by the tests running beside this one: the stand-in
    // takes a name of this process's own, so no other lock meets it.
    const QString name = QStringLiteral("org.vesk.test.ScreenSaver.p%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(name));

    {
        WakeLock lock(nullptr, name);
        lock.setActive(true);
        lock.setActive(false);
        lock.setActive(true); // a flip while the first call is out settles on the last wish
        ASSERT_TRUE(waitUntil([&] { return lock.cookie() == 42; }));
        EXPECT_EQ(service.calls, QStringList({"Inhibit:V E S K Player"}));
        lock.setActive(false);
        ASSERT_TRUE(waitUntil([&] { return lock.cookie() == 0; }));
        EXPECT_EQ(service.calls.last(), "UnInhibit:42");
    }
    bus.unregisterService(name);
    bus.unregisterObject("/org/freedesktop/ScreenSaver");
}

TEST(WakeLock, noServiceMeansNoLock)
{
    WakeLock lock;
    lock.setActive(true);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(lock.cookie(), 0u);
    EXPECT_TRUE(lock.isActive());
}

} // namespace

#include "wake_lock_test.moc"

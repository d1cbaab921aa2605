// A later launch handing its argument to a running instance that is busy.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The running instance on a thread of its own, whose event loop is held up
// for a while after it starts listening, as opening a film on a loaded
// machine holds up the program's.
class BusyRunningInstance : public QThread
{
public:
    BusyRunningInstance(QString path, int busyMs) : _path(std::move(path)), _busyMs(busyMs) {}

    QSemaphore listening;
    QMutex lock;
    QStringList received;
    bool primary = false;

protected:
    void run() override
    {
        SingleInstance instance(_path);
        primary = instance.start({}) == SingleInstance::Role::Primary;
        QObject::connect(&instance, &SingleInstance::argumentReceived, &instance, [this](const QString &argument) {
            QMutexLocker locked(&lock);
            received << argument;
            quit();
        });
        listening.release();
        if (!primary)
            return;
        QThread::msleep(_busyMs);
        exec();
    }

private:
    QString _path;
    int _busyMs;
};

} // namespace

TEST(SingleInstance, ABusyRunningInstanceTakesTheArgumentAndTheLaterLaunchSaysSo)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("vesk-player/instance"));
    // Longer than the time a launch waits to connect, well inside its wait for the answer.
    BusyRunningInstance running(path, 5000);
    running.start();
    ASSERT_TRUE(running.listening.tryAcquire(1, 10000));
    ASSERT_TRUE(running.primary);

    SingleInstance later(path);
    const SingleInstance::Role role = later.start({QStringLiteral("/films/a film.mp4")});
    EXPECT_EQ(role, SingleInstance::Role::Forwarded) << later.errorString().toStdString();

    ASSERT_TRUE(running.wait(20000));
    QMutexLocker locked(&running.lock);
    EXPECT_EQ(running.received, QStringList{QStringLiteral("/films/a film.mp4")});
}

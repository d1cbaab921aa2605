// Every HTTP exchange of this test program passes through the masking logger;
// this guard collects everything written to the debug console during a run and
// fails the run if a password, code, token or key shows up in it.
#include "server_test_support.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QMutex linesMutex;
QStringList &lines()
{
    static QStringList all;
    return all;
}
QtMessageHandler previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&linesMutex);
        lines() << message;
    }
    if (qEnvironmentVariableIsSet("VESK_TEST_SHOW_LOG") && previous)
        previous(type, context, message);
}

class LogGuard : public ::testing::Environment
{
public:
    void SetUp() override { previous = qInstallMessageHandler(capture); }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        QMutexLocker lock(&linesMutex);
        static const QRegularExpression jwt(QStringLiteral("eyJ[A-Za-z0-9_-]{8,}"));
        static const QRegularExpression refresh(QStringLiteral("refresh-(\\d+|secret)"));
        for (const QString &line : lines()) {
            for (const QString &secret : server_test::secrets())
                EXPECT_FALSE(line.contains(secret)) << "secret in log: " << line.toStdString();
            EXPECT_FALSE(jwt.match(line).hasMatch()) << "token in log: " << line.toStdString();
            EXPECT_FALSE(refresh.match(line).hasMatch()) << "refresh token in log: " << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1String("PRIVATE KEY"))) << "key in log: " << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1String("cdn.example.org")))
                << "decrypted address in log: " << line.toStdString();
        }
    }
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new LogGuard);

} // namespace

namespace server_test {
QStringList capturedLog()
{
    QMutexLocker lock(&linesMutex);
    return lines();
}
} // namespace server_test

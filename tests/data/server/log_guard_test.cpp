// Every HTTP exchange of this test program passes through the masking logger;
// this guard collects everything written to the debug console during a run and
// fails the run if a password, code, token or key shows up in it.
#include "server_test_support.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

QMutex linesMutex;
QStringList &lines()
{
    static QStringList all;
    return all;
}
QtMessageHandler previous = nullptr;
QString stderrPath;

QStringList stderrLines()
{
    std::fflush(stderr);
    QFile written(stderrPath);
    if (stderrPath.isEmpty() || !written.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
}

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
    // Console lines written straight to stderr (the application log) are caught
    // by pointing stderr at a file for the run and replaying it afterwards.
    void SetUp() override
    {
        previous = qInstallMessageHandler(capture);
        std::fflush(stderr);
        if (_file.open()) {
            _savedStderr = ::dup(STDERR_FILENO);
            ::dup2(_file.handle(), STDERR_FILENO);
            stderrPath = _file.fileName();
        }
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        if (_savedStderr >= 0) {
            std::fflush(stderr);
            ::dup2(_savedStderr, STDERR_FILENO);
            ::close(_savedStderr);
            stderrPath.clear();
            QFile written(_file.fileName());
            if (written.open(QIODevice::ReadOnly)) {
                const QByteArray text = written.readAll();
                std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
                QMutexLocker lock(&linesMutex);
                lines() << QString::fromUtf8(text).split(QLatin1Char('\n'));
            }
        }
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

private:
    QTemporaryFile _file;
    int _savedStderr = -1;
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new LogGuard);

} // namespace

namespace server_test {
QStringList capturedLog()
{
    QMutexLocker lock(&linesMutex);
    return lines() + stderrLines();
}
} // namespace server_test

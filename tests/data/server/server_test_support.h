/*
 * Gives the server tests their common tools: waiting on futures without blocking the event loop,
 * the list of secrets that must stay out of the log, RSA key pairs made with openssl, and a token
 * store in memory. The keys and the secrets are function-local statics, built on first use and
 * shared by the whole run, whereas each MemoryTokenStorage has its own state. capturedLog() is
 * only declared here; the log guard defines it.
 */
#pragma once

#include "data/service/http/future_support.h"
#include "data/service/http/token_storage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace server_test {

// Waits on the event loop for a future, then returns its value (or rethrows).
template<typename T>
T await(QFuture<T> future, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    // Replies and continuations are delivered by this thread's event loop, so a blocking wait
    // could hang. Each turn handles events for at most about 20 ms and then looks at the future
    // again.
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks the future and not the deadline, since it may have finished in the last turn, just as
    // time ran out.
    if (!future.isFinished())
        throw std::runtime_error("timed out waiting for a future");
    return vesk_future::takeResult(future);
}

// Keeps events running for the full time, with no condition to end it early; this suits checks
// that nothing more arrives.
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Secrets the tests send; none may ever reach a log line.
inline const QStringList &secrets()
{
    // The log guard looks for each of these as a substring of each captured line, so a new secret
    // used by a test is covered only once it is added here.
    static const QStringList values{QStringLiteral("Pa55-w0rd-Secret"), QStringLiteral("N3w-Pa55-Secret"),
                                    QStringLiteral("739184"), QStringLiteral("refresh-secret-token"),
                                    QStringLiteral("analytics-Secret-0123456789")};
    return values;
}

// A key pair made by openssl for this run.
struct RsaKeyPair
{
    QByteArray privatePem;
    QByteArray publicPem;
};

// The index must be 0 or 1, the size of the array. The returned reference stays valid for the rest
// of the run.
inline const RsaKeyPair &testKeyPair(int index = 0)
{
    static RsaKeyPair pairs[2];
    static QTemporaryDir dir;
    RsaKeyPair &pair = pairs[index];
    // An empty private key means not made yet. If openssl fails it stays empty, so callers can
    // test for it and the next call tries again.
    if (pair.privatePem.isEmpty()) {
        const QString key = dir.filePath(QStringLiteral("key%1.pem").arg(index));
        // This call blocks until openssl exits, so the key file is there for the second command,
        // which derives the public half from it.
        QProcess::execute(QStringLiteral("openssl"), {"genrsa", "-traditional", "-out", key, "2048"});
        QProcess out;
        out.start(QStringLiteral("openssl"), {"rsa", "-in", key, "-pubout"});
        out.waitForFinished(20000);
        pair.publicPem = out.readAllStandardOutput();
        QFile file(key);
        if (file.open(QIODevice::ReadOnly))
            pair.privatePem = file.readAll();
    }
    return pair;
}

} // namespace server_test

namespace server_test {

// Token storage held in memory, for the interceptor's own tests.
class MemoryTokenStorage : public TokenStorage
{
public:
    std::optional<QString> jwt;
    std::optional<QString> refresh;
    std::optional<QString> userIdValue;
    int clears = 0;
    bool failReads = false;

    QFuture<std::optional<QString>> jwtToken() override
    {
        // Thrown by the call itself and not carried in the future. The other two reads do not look
        // at failReads.
        if (failReads)
            throw std::runtime_error("store unavailable");
        return vesk_future::ready(jwt);
    }
    QFuture<std::optional<QString>> refreshToken() override { return vesk_future::ready(refresh); }
    QFuture<std::optional<QString>> userId() override { return vesk_future::ready(userIdValue); }
    QFuture<void> setJwtToken(const std::optional<QString> &token) override
    {
        jwt = token;
        return vesk_future::readyVoid();
    }
    QFuture<void> setRefreshToken(const std::optional<QString> &token) override
    {
        refresh = token;
        return vesk_future::readyVoid();
    }
    QFuture<void> setUserId(const std::optional<QString> &id) override
    {
        userIdValue = id;
        return vesk_future::readyVoid();
    }
    // Drops both tokens but keeps the user id, as the secure storage does, and counts the call so
    // that a test can tell whether a session was ended.
    QFuture<void> clearAuthToken() override
    {
        ++clears;
        jwt.reset();
        refresh.reset();
        return vesk_future::readyVoid();
    }
};

} // namespace server_test

namespace server_test {
// Everything written to the debug console so far in this run.
QStringList capturedLog();
} // namespace server_test

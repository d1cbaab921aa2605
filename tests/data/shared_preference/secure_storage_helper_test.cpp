#include "data/shared_preference/secure_storage_helper.h"
#include "support/child_test.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include "data/shared_preference/settings_record_readers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QPromise>
#include <QSet>
#include <QSignalSpy>
#include <QUuid>

namespace {
// A service name of its own per test, so parallel runs share no entries.
std::shared_ptr<SecureCredentialStore> freshStore(const QString &service)
{
    return std::make_shared<SecureCredentialStore>(service);
}

// The real keyring, except that the writes numbered in `failWrites` fail as a
// D-Bus hiccup would.
class HiccupStore : public SecureCredentialStore
{
public:
    using SecureCredentialStore::SecureCredentialStore;
    QSet<int> failWrites;
    int writes = 0;
    int reads = 0;

    QFuture<std::optional<QString>> read(const QString &key) override
    {
        ++reads;
        return SecureCredentialStore::read(key);
    }
    QFuture<void> write(const QString &key, const QString &value) override
    {
        if (failWrites.contains(++writes)) {
            QPromise<void> p;
            p.start();
            p.setException(std::make_exception_ptr(SecureStoreUnavailable("Secure store unavailable (7): hiccup")));
            p.finish();
            return p.future();
        }
        return SecureCredentialStore::write(key, value);
    }
};

// A store whose reads are held: each read's promise waits in `held` until the test settles it, or
// is let go unanswered (the read is then cancelled, as when its job is dropped).
class HeldStore : public SecureCredentialStore
{
public:
    using SecureCredentialStore::SecureCredentialStore;
    QList<std::shared_ptr<QPromise<std::optional<QString>>>> held;

    QFuture<std::optional<QString>> read(const QString &) override
    {
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        held.append(promise);
        return promise->future();
    }
};

// Takes every call on the bus and never answers it.
class Swallow : public QDBusVirtualObject
{
public:
    int calls = 0;
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++calls;
        return true;
    }
};

template <class T>
bool failsUnavailable(QFuture<T> f)
{
    try {
        f.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            f.result();
    } catch (const SecureStoreUnavailable &) {
        return true;
    } catch (...) {
    }
    return false;
}

template <class T>
T resultOf(QFuture<T> f)
{
    EXPECT_TRUE(waitFor(f, 20000));
    return f.result();
}
} // namespace

// Against the keyring of the test environment's private D-Bus session.
TEST(SecureStorageHelper, RoundTripThroughTheKeyring)
{
    const QString service = QStringLiteral("vesk-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SecureStorageHelper secure(freshStore(service));
        QSignalSpy unavailable(&secure, &SecureStorageHelper::storeUnavailable);
        EXPECT_EQ(resultOf(secure.jwtToken()), std::nullopt) << "a missing key reads as none";
        ASSERT_TRUE(waitFor(secure.setJwtToken(QStringLiteral("header.payload.sig")), 20000));
        ASSERT_TRUE(waitFor(secure.setRefreshToken(QStringLiteral("refresh")), 20000));
        ASSERT_TRUE(waitFor(secure.setUserId(QStringLiteral("42")), 20000));
        ASSERT_TRUE(waitFor(secure.setNativeLanguage(QStringLiteral("fa")), 20000));
        ASSERT_FALSE(secure.isMemoryOnly()) << "the keyring must be reachable in the test environment";
        EXPECT_EQ(unavailable.count(), 0);
    }
    // A new helper has no memory copy: these reads come from the keyring.
    {
        SecureStorageHelper secure(freshStore(service));
        EXPECT_EQ(resultOf(secure.jwtToken()), QStringLiteral("header.payload.sig"));
        EXPECT_EQ(resultOf(secure.nativeLanguageCode()), QStringLiteral("fa"));
        ASSERT_TRUE(waitFor(secure.clearAuthToken(), 20000));
        EXPECT_EQ(resultOf(secure.jwtToken()), std::nullopt);
        ASSERT_TRUE(waitFor(secure.setUserId(std::nullopt), 20000)) << "writing none deletes";
        ASSERT_TRUE(waitFor(secure.write(QStringLiteral("never-written"), std::nullopt), 20000))
            << "deleting a missing key is fine";
        ASSERT_TRUE(waitFor(secure.setNativeLanguage(QStringLiteral("")), 20000));
    }
    {
        SecureStorageHelper secure(freshStore(service));
        EXPECT_EQ(resultOf(secure.jwtToken()), std::nullopt);
        EXPECT_EQ(resultOf(secure.refreshToken()), std::nullopt) << "clearAuthToken deletes both tokens";
        EXPECT_EQ(resultOf(secure.userId()), std::nullopt);
        EXPECT_EQ(resultOf(secure.nativeLanguageCode()), QString());
        ASSERT_TRUE(waitFor(secure.write(QStringLiteral("native_language"), std::nullopt), 20000));
    }
}

TEST(SecureStorageHelper, ClearAuthTokenKeepsTheUserId)
{
    const QString service = QStringLiteral("vesk-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SecureStorageHelper secure(freshStore(service));
    ASSERT_TRUE(waitFor(secure.setJwtToken(QStringLiteral("j")), 20000));
    ASSERT_TRUE(waitFor(secure.setUserId(QStringLiteral("7")), 20000));
    ASSERT_TRUE(waitFor(secure.clearAuthToken(), 20000));
    SecureStorageHelper again(freshStore(service));
    EXPECT_EQ(resultOf(again.userId()), QStringLiteral("7"));
    EXPECT_EQ(resultOf(again.jwtToken()), std::nullopt);
    ASSERT_TRUE(waitFor(again.setUserId(std::nullopt), 20000));
}

// Runs in a child process whose session bus does not exist (see below).
TEST(SecureStorageHelper, DISABLED_NoStoreChild)
{
    ASSERT_EQ(qEnvironmentVariable("VESK_NO_STORE_CHILD"), QLatin1String("1"))
        << "runs only as the child of NoStoreKeepsValuesInMemoryAndTellsOnce";
    SecureStorageHelper secure(freshStore(QStringLiteral("vesk-test-no-store")));
    QSignalSpy unavailable(&secure, &SecureStorageHelper::storeUnavailable);
    ASSERT_TRUE(waitFor(secure.setJwtToken(QStringLiteral("kept-in-memory")), 20000));
    EXPECT_TRUE(secure.isMemoryOnly());
    EXPECT_EQ(resultOf(secure.jwtToken()), QStringLiteral("kept-in-memory"));
    ASSERT_TRUE(waitFor(secure.setRefreshToken(QStringLiteral("r")), 20000));
    // A key it never held is not read as absent: the store could not say.
    auto unheld = secure.userId();
    ASSERT_TRUE(waitFor(unheld, 20000));
    EXPECT_THROW(unheld.result(), SecureStoreUnavailable);
    ASSERT_TRUE(waitFor(secure.clearAuthToken(), 20000));
    EXPECT_EQ(resultOf(secure.jwtToken()), std::nullopt);
    EXPECT_EQ(unavailable.count(), 1) << "the user is told once";
}

TEST(SecureStorageHelper, NoStoreKeepsValuesInMemoryAndTellsOnce)
{
    const ChildTestRun child = runChildTest(
        QStringLiteral("SecureStorageHelper.DISABLED_NoStoreChild"),
        {{QStringLiteral("VESK_NO_STORE_CHILD"), QStringLiteral("1")},
         {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/vesk-bus")}},
        50000);
    ASSERT_TRUE(child.finished);
    const std::string output = child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << output;
    EXPECT_TRUE(child.passed()) << output;
    EXPECT_FALSE(child.output.contains(QStringLiteral("kept-in-memory"))) << "no secret is logged";
}

// One failed write is a hiccup, not the end of the store for the run.
TEST(SecureStorageHelper, OneFailedWriteLosesNothingStored)
{
    const QString service = QStringLiteral("vesk-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SecureStorageHelper before(freshStore(service));
        ASSERT_TRUE(waitFor(before.setJwtToken(QStringLiteral("stored-token")), 20000));
    }
    auto store = std::make_shared<HiccupStore>(service);
    store->failWrites = {1};
    SecureStorageHelper secure(store);
    QSignalSpy unavailable(&secure, &SecureStorageHelper::storeUnavailable);
    ASSERT_TRUE(waitFor(secure.setUserId(QStringLiteral("9")), 20000));
    EXPECT_EQ(unavailable.count(), 1) << "the user is told";
    EXPECT_TRUE(secure.isMemoryOnly());
    EXPECT_EQ(resultOf(secure.userId()), QStringLiteral("9")) << "the value is kept in memory";

    // A key the helper never held still comes from the store.
    EXPECT_EQ(resultOf(secure.jwtToken()), QStringLiteral("stored-token"));
    EXPECT_EQ(store->reads, 1);

    // The next write reaches the store, and takes the value that failed along.
    ASSERT_TRUE(waitFor(secure.setNativeLanguage(QStringLiteral("fa")), 20000));
    EXPECT_TRUE(waitUntil([&] { return !secure.isMemoryOnly(); }, 20000));
    EXPECT_EQ(unavailable.count(), 1) << "told once";
    SecureStorageHelper after(freshStore(service));
    EXPECT_EQ(resultOf(after.nativeLanguageCode()), QStringLiteral("fa"));
    EXPECT_EQ(resultOf(after.userId()), QStringLiteral("9"));
    EXPECT_EQ(resultOf(after.jwtToken()), QStringLiteral("stored-token"));
    ASSERT_TRUE(waitFor(after.clearAuthToken(), 20000));
    ASSERT_TRUE(waitFor(after.setUserId(std::nullopt), 20000));
    ASSERT_TRUE(waitFor(after.write(SecureStorageHelper::kNativeLanguage, std::nullopt), 20000));
}

// A read whose job is dropped is cancelled: it fails as an unreachable store does, for every
// reader over it, and nothing reads the result that is not there.
TEST(SecureStorageHelper, ACancelledReadFailsAsAnUnreachableStore)
{
    auto store = std::make_shared<HeldStore>(QStringLiteral("vesk-test-cancelled"));
    SecureStorageHelper secure(store);
    QSignalSpy unavailable(&secure, &SecureStorageHelper::storeUnavailable);
    auto token = secure.jwtToken();
    auto native = nativeLanguage(secure);
    auto voice = ttsVoice(secure);
    ASSERT_EQ(store->held.size(), 3);
    store->held.clear(); // the promises end unanswered
    ASSERT_TRUE(waitFor(token, 20000));
    EXPECT_TRUE(failsUnavailable(token));
    ASSERT_TRUE(waitFor(native, 20000));
    EXPECT_EQ(native.result().code, Languages::nativeLanguageFor(std::nullopt).code) << "the default for now";
    ASSERT_TRUE(waitFor(voice, 20000));
    EXPECT_TRUE(failsUnavailable(voice));
    EXPECT_EQ(unavailable.count(), 1) << "the user is told once";
}

// An answer that comes after the bound changes nothing: the store counts as unreachable for the
// run, and what is written lives in memory.
TEST(SecureStorageHelper, AnAnswerAfterTheBoundChangesNothing)
{
    auto store = std::make_shared<HeldStore>(QStringLiteral("vesk-test-late"));
    SecureStorageHelper secure(store, nullptr, std::chrono::milliseconds(200));
    QSignalSpy unavailable(&secure, &SecureStorageHelper::storeUnavailable);
    auto token = secure.jwtToken();
    ASSERT_TRUE(waitFor(token, 20000));
    EXPECT_TRUE(failsUnavailable(token));
    EXPECT_EQ(unavailable.count(), 1);

    ASSERT_EQ(store->held.size(), 1);
    store->held[0]->addResult(std::optional<QString>(QStringLiteral("late-token")));
    store->held[0]->finish();
    QCoreApplication::processEvents();
    auto again = secure.jwtToken();
    ASSERT_TRUE(waitFor(again, 20000));
    EXPECT_TRUE(failsUnavailable(again)) << "the late answer was not taken";
    EXPECT_EQ(store->held.size(), 1) << "the store is not asked again this run";

    ASSERT_TRUE(waitFor(secure.setJwtToken(QStringLiteral("kept")), 20000));
    EXPECT_TRUE(secure.isMemoryOnly());
    EXPECT_EQ(resultOf(secure.jwtToken()), QStringLiteral("kept"));
    EXPECT_EQ(unavailable.count(), 1) << "told once";
}

// Runs in a child process on a bus of its own, where a service that never answers holds the
// Secret Service's name (see below).
TEST(SecureStorageHelper, DISABLED_SilentStoreChild)
{
    ASSERT_EQ(qEnvironmentVariable("VESK_SILENT_STORE_CHILD"), QLatin1String("1"))
        << "runs only as the child of AKeyringThatNeverAnswersCountsAsUnreachable";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    Swallow silent;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

    SecureStorageHelper secure(freshStore(QStringLiteral("vesk-test-silent")), nullptr, std::chrono::milliseconds(1500));
    QSignalSpy unavailable(&secure, &SecureStorageHelper::storeUnavailable);
    auto token = secure.jwtToken();
    ASSERT_TRUE(waitFor(token, 20000)) << "the read waits no longer than its bound";
    EXPECT_TRUE(failsUnavailable(token));
    EXPECT_GT(silent.calls, 0) << "the request reached the silent service";
    EXPECT_EQ(unavailable.count(), 1);

    // The run goes on in memory, without waiting on the store again.
    ASSERT_TRUE(waitFor(secure.setJwtToken(QStringLiteral("kept-in-memory")), 20000));
    EXPECT_TRUE(secure.isMemoryOnly());
    EXPECT_EQ(resultOf(secure.jwtToken()), QStringLiteral("kept-in-memory"));
    auto unheld = secure.userId();
    ASSERT_TRUE(waitFor(unheld, 20000));
    EXPECT_TRUE(failsUnavailable(unheld));
    EXPECT_EQ(unavailable.count(), 1) << "told once";
    bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
}

TEST(SecureStorageHelper, AKeyringThatNeverAnswersCountsAsUnreachable)
{
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted(20000));
    ASSERT_TRUE(waitUntil([&] { return bus.canReadLine() || bus.state() != QProcess::Running; }, 20000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    const ChildTestRun child = runChildTest(
        QStringLiteral("SecureStorageHelper.DISABLED_SilentStoreChild"),
        {{QStringLiteral("VESK_SILENT_STORE_CHILD"), QStringLiteral("1")},
         {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address}},
        60000);
    bus.kill();
    bus.waitForFinished(20000);
    ASSERT_TRUE(child.finished) << child.output.toStdString();
    const std::string output = child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << output;
    EXPECT_TRUE(child.passed()) << output;
    EXPECT_FALSE(child.output.contains(QStringLiteral("kept-in-memory"))) << "no secret is logged";
}

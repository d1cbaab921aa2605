/*
 * Checks the typed preferences helper and the store beneath it: defaults on an empty file, values
 * surviving a reopen, values of the wrong type, the order of writes and a write that fails.
 * Setters return futures, which the tests wait on, while getters answer at once. Where persistence
 * matters, the first store lives in an inner block, so it is released before a second one opens
 * the same file.
 */
#include "data/shared_preference/shared_preferences_helper.h"
#include "core/util/error_text.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns one.
std::shared_ptr<PreferencesStore> openStore(const QString &path)
{
    auto f = PreferencesStore::open(path);
    EXPECT_TRUE(waitFor(f));
    return f.result();
}
} // namespace

TEST(SharedPreferencesHelper, NewInstallDefaults)
{
    QTemporaryDir dir;
    SharedPreferencesHelper prefs(openStore(dir.filePath(QStringLiteral("p.ini"))));
    EXPECT_TRUE(prefs.isNewInstall());
    EXPECT_FALSE(prefs.isInitializedLiteDatabase());
    EXPECT_EQ(prefs.AppVersionAnalytics(), QString());
    EXPECT_EQ(prefs.analyticsAppInstanceId(), std::nullopt);
    EXPECT_EQ(prefs.lastRemoteConfigCheckDateTime().toMSecsSinceEpoch(), 0);
    EXPECT_EQ(prefs.locale(), std::nullopt);
}

TEST(SharedPreferencesHelper, TypedValuesSurviveAReopen)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the store has to create it for the file to land.
    const QString path = dir.filePath(QStringLiteral("sub/p.ini"));
    // Beyond 32 bits, and one millisecond before the epoch.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(4102444800123LL, Qt::LocalTime);
    {
        SharedPreferencesHelper prefs(openStore(path));
        // Takes no argument: it records that the first start is over, so isNewInstall() gives
        // false from then on.
        ASSERT_TRUE(waitFor(prefs.setIsNewInstall()));
        ASSERT_TRUE(waitFor(prefs.setIsInitializedLiteDatabase()));
        ASSERT_TRUE(waitFor(prefs.setAppVersionAnalytics(QStringLiteral("1.0.0"))));
        ASSERT_TRUE(waitFor(prefs.setAnalyticsAppInstanceId(QStringLiteral("true"))));
        ASSERT_TRUE(waitFor(prefs.setLastRemteConfigCheckDateTime(later)));
        ASSERT_TRUE(waitFor(prefs.setLocale(QStringLiteral("fa_IR"))));
        // Read back at once, before any reopen.
        EXPECT_FALSE(prefs.isNewInstall());
        EXPECT_EQ(prefs.lastRemoteConfigCheckDateTime(), later);
        EXPECT_TRUE(waitFor(prefs.store().setString(QStringLiteral("RC_UM"), QString())));
        EXPECT_TRUE(waitFor(prefs.store().setInt(QStringLiteral("RC_VC"), -7)));
    }
    ASSERT_TRUE(QFile::exists(path));
    SharedPreferencesHelper prefs(openStore(path));
    EXPECT_FALSE(prefs.isNewInstall());
    EXPECT_TRUE(prefs.isInitializedLiteDatabase());
    EXPECT_EQ(prefs.AppVersionAnalytics(), QStringLiteral("1.0.0"));
    // A text that looks like a bool stays a text.
    EXPECT_EQ(prefs.analyticsAppInstanceId(), QStringLiteral("true"));
    EXPECT_EQ(prefs.lastRemoteConfigCheckDateTime(), later);
    // The trailing 123 would be lost if the time were kept in whole seconds.
    EXPECT_EQ(prefs.lastRemoteConfigCheckDateTime().toMSecsSinceEpoch(), 4102444800123LL);
    EXPECT_EQ(prefs.locale(), QStringLiteral("fa_IR"));
    EXPECT_EQ(prefs.store().getString(QStringLiteral("RC_UM")), QString()) << "an empty text is kept, not dropped";
    EXPECT_EQ(prefs.store().getInt(QStringLiteral("RC_VC")), -7);
}

TEST(SharedPreferencesHelper, AValueOfAnotherTypeReadsAsAbsent)
{
    QTemporaryDir dir;
    auto store = openStore(dir.filePath(QStringLiteral("p.ini")));
    // Written through the raw store, since the helper's own setters would not put a text under a
    // bool key or a bool under a time key.
    ASSERT_TRUE(waitFor(store->setString(SharedPreferencesHelper::kNewInstall, QStringLiteral("no"))));
    ASSERT_TRUE(waitFor(store->setBool(SharedPreferencesHelper::kRcCheckTime, true)));
    SharedPreferencesHelper prefs(store);
    EXPECT_TRUE(prefs.isNewInstall()) << "the default, as for an absent key";
    EXPECT_EQ(prefs.lastRemoteConfigCheckDateTime().toMSecsSinceEpoch(), 0);
    ASSERT_TRUE(waitFor(store->remove(SharedPreferencesHelper::kNewInstall)));
    EXPECT_FALSE(store->contains(SharedPreferencesHelper::kNewInstall));
}

TEST(SharedPreferencesHelper, WritesReachTheFileInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    {
        auto store = openStore(path);
        QFuture<void> last;
        for (int i = 0; i <= 200; ++i)
            last = store->setInt(QStringLiteral("n"), i);
        // Waiting for the last of the 201 writes is enough only if they land in order; an earlier
        // one landing late would leave a number below 200 in the file.
        ASSERT_TRUE(waitFor(last));
    }
    EXPECT_EQ(openStore(path)->getInt(QStringLiteral("n")), 200);
}

TEST(SharedPreferencesHelper, UnwritableFileFailsTheWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    // Opened while the path is still free, so opening succeeds and only the later write meets the
    // folder.
    auto store = openStore(path);
    // A folder where the file should be: the write cannot land.
    QDir().mkpath(path);
    auto f = store->setBool(QStringLiteral("x"), true);
    ASSERT_TRUE(waitFor(f));
    QString error;
    try {
        // The future has finished with an error, which is rethrown here. If nothing were thrown,
        // error would stay empty and the check below would fail.
        f.waitForFinished();
    } catch (...) {
        error = errorText(std::current_exception());
    }
    EXPECT_TRUE(error.contains(QStringLiteral("could not be written"))) << error.toStdString();
}

#pragma once

#include "data/shared_preference/preferences_store.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

// Typed access to the preferences: flags, analytics identifiers, the saved
// locale and the cached remote configuration. Reads are synchronous; writes
// finish when the store has written.
class SharedPreferencesHelper
{
public:
    static inline const QString kIsInitializeLiteDatabase = QStringLiteral("IS_INITIALIZE_LITE_DATABASE");
    static inline const QString kLiteDatabaseEntryCount = QStringLiteral("LITE_DATABASE_ENTRY_COUNT");
    static inline const QString kNewInstall = QStringLiteral("NEW_INSTALL");
    static inline const QString kAppVersionAnalytics = QStringLiteral("APP_VERSION_ANALYTICS");
    static inline const QString kAnalyticsAppInstanceId = QStringLiteral("_ANALYTICS_APP_INSTANCE_ID");
    static inline const QString kRcCheckTime = QStringLiteral("RC_CHECK_TIME");
    static inline const QString kRcVersionCode = QStringLiteral("RC_VC");
    static inline const QString kRcForcedUpdate = QStringLiteral("RC_FU");
    static inline const QString kRcUpdateMessage = QStringLiteral("RC_UM");
    static inline const QString kRcServerMessage = QStringLiteral("RC_MS");
    static inline const QString kRcUpdateUrl = QStringLiteral("RC_UU");
    static inline const QString kLocale = QStringLiteral("locale");
    static inline const QString kUserId = QStringLiteral("userId");

    explicit SharedPreferencesHelper(std::shared_ptr<PreferencesStore> store) : _store(std::move(store)) {}

    bool isInitializedLiteDatabase() const { return _store->getBool(kIsInitializeLiteDatabase).value_or(false); }
    QFuture<void> setIsInitializedLiteDatabase() { return _store->setBool(kIsInitializeLiteDatabase, true); }
    // How many entries the last whole import left in the box of entries; none when no import of
    // this build has run (earlier builds did not keep it).
    std::optional<qint64> liteDatabaseEntryCount() const { return _store->getInt(kLiteDatabaseEntryCount); }
    QFuture<void> setLiteDatabaseEntryCount(qint64 count) { return _store->setInt(kLiteDatabaseEntryCount, count); }

    bool isNewInstall() const { return _store->getBool(kNewInstall).value_or(true); }
    QFuture<void> setIsNewInstall() { return _store->setBool(kNewInstall, false); }

    QString AppVersionAnalytics() const { return _store->getString(kAppVersionAnalytics).value_or(QString()); }
    QFuture<void> setAppVersionAnalytics(const QString &version) { return _store->setString(kAppVersionAnalytics, version); }

    std::optional<QString> analyticsAppInstanceId() const { return _store->getString(kAnalyticsAppInstanceId); }
    QFuture<void> setAnalyticsAppInstanceId(const QString &id) { return _store->setString(kAnalyticsAppInstanceId, id); }

    // Milliseconds since the epoch, read back as a local date-time (the epoch when absent).
    QDateTime lastRemoteConfigCheckDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(_store->getInt(kRcCheckTime).value_or(0), Qt::LocalTime);
    }
    QFuture<void> setLastRemteConfigCheckDateTime(const QDateTime &time)
    {
        return _store->setInt(kRcCheckTime, time.toMSecsSinceEpoch());
    }

    // The saved locale's text form ("fa_IR"); none on the first run.
    std::optional<QString> locale() const { return _store->getString(kLocale); }
    QFuture<void> setLocale(const QString &locale) { return _store->setString(kLocale, locale); }

    std::optional<QString> userId() const { return _store->getString(kUserId); }
    QFuture<void> setUserId(const QString &id) { return _store->setString(kUserId, id); }

    // The raw store, for the remote-configuration readers built on these keys.
    PreferencesStore &store() { return *_store; }
    const PreferencesStore &store() const { return *_store; }

private:
    std::shared_ptr<PreferencesStore> _store;
};

/*
 * Supplies the preferences store, the build's package information and the credential store; the
 * first two come as futures, the last directly.
 */
#include "app/di/register_module.h"

#include "data/shared_preference/preferences_store.h"
#include "data/shared_preference/secure_credential_store.h"

#include <QPromise>

QFuture<std::shared_ptr<PreferencesStore>> RegisterModule::getSharedPreferences()
{
    return PreferencesStore::open(PreferencesStore::defaultPath());
}

QFuture<std::shared_ptr<PackageInfo>> RegisterModule::getPackageInfo()
{
    // The value is known at once, so the caller receives a future that has already finished.
    QPromise<std::shared_ptr<PackageInfo>> info;
    info.start();
    info.addResult(std::make_shared<PackageInfo>(PackageInfo::ofThisBuild()));
    info.finish();
    return info.future();
}

std::shared_ptr<SecureCredentialStore> RegisterModule::secureStorage()
{
    return std::make_shared<SecureCredentialStore>();
}

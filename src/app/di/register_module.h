#pragma once

#include "core/config/package_info.h"

#include <QFuture>
#include <QString>
#include <memory>

class PreferencesStore;
class SecureCredentialStore;

// Builds the objects that are not made from the application's own classes
// (platform objects, clients, the box store). Later members are added here by
// the layers that need them.
class RegisterModule
{
public:
    QFuture<std::shared_ptr<PreferencesStore>> getSharedPreferences();
    QFuture<std::shared_ptr<PackageInfo>> getPackageInfo();
    std::shared_ptr<SecureCredentialStore> secureStorage();
};

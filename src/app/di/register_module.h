#pragma once

#include <QFuture>
#include <QString>
#include <memory>

class PreferencesStore;
class SecureCredentialStore;

// The application's package information. On Linux there is no build
// signature and no installer store: both are empty.
struct PackageInfo
{
    QString version;
    QString buildNumber;
    QString appName;
    QString packageName;
    QString buildSignature;
    QString installerStore;
};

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

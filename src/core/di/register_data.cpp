// Registrations of the data layer: platform stores, services, data sources,
// repositories. Add yours in the container's order.
#include "core/di/configure_dependencies.h"
#include "core/di/register_module.h"
#include "data/shared_preference/preferences_store.h"
#include "data/shared_preference/secure_credential_store.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/shared_preferences_helper.h"

// Only appends steps; nothing is registered until they are run. A helper's factory looks its store
// up on first use, not at registration.
void registerData(std::vector<RegistrationStep> &steps)
{
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &m) {
        // The lazy factory may run long after this step, so it makes its own RegisterModule
        // instead of holding a reference to m.
        c.registerLazySingleton<SecureCredentialStore>([](ServiceLocator &) { return RegisterModule{}.secureStorage(); });
    }));
    steps.push_back([](ServiceLocator &c, RegisterModule &m) {
        // The factory holds m by reference, so m must outlive the call.
        return c.registerSingletonAsync<PackageInfo>([&m](ServiceLocator &) { return m.getPackageInfo(); });
    });
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerLazySingleton<SecureStorageHelper>([](ServiceLocator &l) {
            return std::make_shared<SecureStorageHelper>(l.get<SecureCredentialStore>());
        });
    }));
    steps.push_back([](ServiceLocator &c, RegisterModule &m) {
        // Returning the future lets the runner wait for the preferences, which the helper
        // registered next fetches with a plain get.
        return c.registerSingletonAsync<PreferencesStore>([&m](ServiceLocator &) { return m.getSharedPreferences(); });
    });
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerLazySingleton<SharedPreferencesHelper>([](ServiceLocator &l) {
            return std::make_shared<SharedPreferencesHelper>(l.get<PreferencesStore>());
        });
    }));
}

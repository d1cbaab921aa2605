#pragma once

// The account screens' real parts for the tests: the loopback fake server with
// its accounts, the clients, services and repositories wired as the container
// wires them, the tokens in the platform's secure store (the private keyring
// of the test environment), the real router, and the view models registered
// in the container so the pages create them.

#include <gtest/gtest.h>

#include "data/server/server_test_support.h"
#include "support/fake_accounts.h"
#include "support/fake_api_server.h"
#include "support/future_wait.h"

#include "app/di/view_model_factory_impl.h"
#include "core/authorize/permission_provider.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/navigation/route_guard.h"
#include "core/util/snack_bar_helper.h"
#include "data/datasource/remote/api_remote_data_sources.h"
#include "data/datasource/remote/auth_remote_data_source.h"
#include "data/repository/api_repositories.h"
#include "data/repository/auth_repository_impl.h"
#include "data/service/api_services_impl.h"
#include "data/service/auth_service_impl.h"
#include "data/service/http/http_clients.h"
#include "data/service/http/secure_token_storage.h"
#include "data/service/http/token_interceptor.h"
#include "data/shared_preference/secure_credential_store.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "presentation/page/auth/auth_view_model.h"
#include "presentation/page/presenter/presenter_view_model.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace account_test {

using server_test::await;

// Every snack bar and toast, as "kind:message" (the text lookup gives keys).
class SnackBars : public ScaffoldMessenger
{
public:
    SnackBars() { SnackBarHelper::setMessenger(this, &owner); }
    ~SnackBars() override { SnackBarHelper::clearMessenger(this); }
    void showSnackBar(const SnackBarRequest &request) override
    {
        const char *kind = request.toast ? "toast"
            : request.kind == SnackBarContentType::success ? "success"
            : request.kind == SnackBarContentType::failure ? "failure"
                                                            : "help";
        shown << QString::fromLatin1(kind) + QLatin1Char(':') + request.message;
    }
    QStringList shown;
    QObject owner;
};

struct AccountStack
{
    AccountStack()
    {
        if (!server.start())
            throw std::runtime_error("no loopback port");
        // A service of its own in the keyring that every test process of the run shares: the
        // program's own would be met (logged in, cleared) by the cases running beside this one.
        service = QStringLiteral("vesk-test-account-%1-%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QUuid::createUuid().toString(QUuid::Id128));
        storage = std::make_shared<SecureTokenStorage>(
            std::make_shared<SecureStorageHelper>(std::make_shared<SecureCredentialStore>(service)));
        authDio = http_clients::makeAuthTokenClient(server.baseUrl(), &context);
        tokenRepository = std::make_shared<AuthTokenRepositoryImpl>(
            std::make_shared<AuthTokenRemoteDataSourceImpl>(std::make_shared<AuthTokenServiceImpl>(authDio)), storage);
        auto refresh = [repository = tokenRepository, this]() {
            return repository->refreshAuthToken().then(&context, [](const RefreshAuthTokenEither &e) { return e.isRight(); });
        };
        interceptor = std::make_shared<DioAuthTokenInterceptor>(storage, refresh, authDio);
        mainClient = http_clients::makeMainClient(server.baseUrl(), interceptor, &context);
        authRepository = std::make_shared<AuthRepositoryImpl>(
            std::make_shared<AuthRemoteDataSourceImpl>(std::make_shared<AuthServiceImpl>(mainClient)), storage,
            [](const QString &) { return vesk_future::readyVoid(); });
        discountRepository = std::make_shared<DiscountRepositoryImpl>(
            std::make_shared<DiscountRemoteDataSourceImpl>(std::make_shared<DiscountServiceImpl>(mainClient)));
        clearStore();
    }
    // A store that does not answer fails the case that ends here; it does not end the process.
    ~AccountStack()
    {
        try {
            clearStore();
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the keyring was not cleared: " << error.what();
        }
    }

    // The keyring is one daemon that every test process of the run shares: under the whole
    // suite an answer can take a while.
    static constexpr int kKeyringMs = 60000;
    void clearStore()
    {
        await(storage->setUserId(std::nullopt), kKeyringMs);
        await(storage->setJwtToken(std::nullopt), kKeyringMs);
        await(storage->setRefreshToken(std::nullopt), kKeyringMs);
    }
    std::optional<QString> jwt() { return await(storage->jwtToken(), kKeyringMs); }
    std::optional<QString> refresh() { return await(storage->refreshToken(), kKeyringMs); }
    std::optional<QString> userId() { return await(storage->userId(), kKeyringMs); }

    // Stores a login of the account as the repository would.
    void logIn(const FakeAccounts::Account &account)
    {
        const QString token = accounts.tokenFor(account);
        await(storage->setUserId(account.id), kKeyringMs);
        await(storage->setJwtToken(token), kKeyringMs);
        await(storage->setRefreshToken(QStringLiteral("refresh-of-") + account.id), kKeyringMs);
    }

    // The container the pages take their view models from, with a router of
    // its own that notes every location it shows.
    void registerViewModels()
    {
        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        c.registerSingleton<AppRouter>(router);
        c.registerFactory<AuthViewModel>([this](ServiceLocator &) {
            return std::make_shared<AuthViewModel>(authRepository, router);
        });
        c.registerFactory<PresenterViewModel>([this](ServiceLocator &) {
            return std::make_shared<PresenterViewModel>(discountRepository);
        });
        QObject::connect(router.get(), &AppRouter::locationChanged, &context,
                         [this] { locations << router->location(); });
    }

    // The real route guard on the router, asking the permission provider of the container,
    // which reads the tokens this stack stores. Returns the provider.
    std::shared_ptr<PermissionProvider> guardRoutes()
    {
        auto tokens = tokenRepository;
        auto provider = std::make_shared<PermissionProvider>(
            [storage = storage] { return storage->jwtToken(); },
            [tokens] { return tokens->refreshAuthToken().then([](const RefreshAuthTokenEither &) {}); });
        ServiceLocator::instance().registerSingleton<PermissionProvider>(provider);
        router->setRedirect(routeGuard);
        return provider;
    }

    QObject context;
    QString service;
    FakeApiServer server;
    FakeAccounts accounts{server};
    std::shared_ptr<SecureTokenStorage> storage;
    HttpClient *authDio = nullptr;
    HttpClient *mainClient = nullptr;
    std::shared_ptr<AuthTokenRepositoryImpl> tokenRepository;
    std::shared_ptr<DioAuthTokenInterceptor> interceptor;
    std::shared_ptr<AuthRepositoryImpl> authRepository;
    std::shared_ptr<DiscountRepositoryImpl> discountRepository;
    std::shared_ptr<AppRouter> router = std::make_shared<AppRouter>();
    QStringList locations;
};

} // namespace account_test

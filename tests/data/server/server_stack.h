/*
 * Assembles the HTTP clients, token refresh and repositories over a fake loopback server and
 * in-memory token storage, and records the snack bars shown. Calls on the main client pass the
 * token interceptor, which refreshes through the repository built on authDio, a client made
 * without that interceptor. The server must start before any client is made, because each takes
 * its base address. Tests change the server, the storage or checkMovieSource and then call the
 * repositories or clients.
 */
#pragma once

#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "core/util/snack_bar_helper.h"
#include "data/datasource/remote/auth_remote_data_source.h"
#include "data/repository/auth_repository_impl.h"
#include "data/service/auth_service_impl.h"
#include "data/service/http/http_clients.h"
#include "data/service/http/token_interceptor.h"

#include <QObject>

namespace server_test {

// Records the snack bars by their string key (the text lookup returns the key).
class SnackBarRecorder : public ScaffoldMessenger
{
public:
    // The lookup and the messenger are static settings of the helper, so the destructor has to
    // undo both, or the helper would keep a pointer to a dead recorder.
    SnackBarRecorder()
    {
        SnackBarHelper::setTextLookup([](const char *key) { return QString::fromLatin1(key); });
        SnackBarHelper::setMessenger(this, &owner);
    }
    ~SnackBarRecorder() override
    {
        SnackBarHelper::clearMessenger(this);
        SnackBarHelper::setTextLookup({});
    }
    // Kinds other than failure and help are dropped, so a test cannot see them in either list.
    void showSnackBar(const SnackBarRequest &request) override
    {
        if (request.kind == SnackBarContentType::failure)
            errors << request.message;
        else if (request.kind == SnackBarContentType::help)
            infos << request.message;
    }
    QStringList errors;
    QStringList infos;
    // Members outlive the destructor's body, so the messenger is cleared while this object still
    // exists.
    QObject owner;
};

// The clients, services and repositories wired as the container wires them,
// against a fake server on loopback.
struct ServerStack
{
    ServerStack()
    {
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed start is thrown.
        if (!server.start())
            throw std::runtime_error("no loopback port");
        storage = std::make_shared<MemoryTokenStorage>();
        authDio = http_clients::makeAuthTokenClient(server.baseUrl(), &context);
        authTokenRepository = std::make_shared<AuthTokenRepositoryImpl>(
            std::make_shared<AuthTokenRemoteDataSourceImpl>(std::make_shared<AuthTokenServiceImpl>(authDio)), storage);
        // Holds the repository by shared pointer and reduces the outcome to a bool for the
        // interceptor: true for Right, false for a failure. The continuation is tied to context.
        auto refresh = [repository = authTokenRepository, this]() {
            return repository->refreshAuthToken().then(&context, [](const RefreshAuthTokenEither &outcome) {
                return outcome.isRight();
            });
        };
        interceptor = std::make_shared<DioAuthTokenInterceptor>(storage, refresh, authDio);
        mainClient = http_clients::makeMainClient(server.baseUrl(), interceptor, &context);
        makhzanDio = http_clients::makeMakhzanClient(server.baseUrl(), &context);
        // The lambda looks up checkMovieSource at each call, so a test may replace it after the
        // stack is built.
        authRepository = std::make_shared<AuthRepositoryImpl>(
            std::make_shared<AuthRemoteDataSourceImpl>(std::make_shared<AuthServiceImpl>(mainClient)), storage,
            [this](const QString &address) { return checkMovieSource(address); });
    }

    // Replaced by the movie-source repository where a test needs it.
    std::function<QFuture<void>(const QString &)> checkMovieSource = [](const QString &) {
        return vesk_future::readyVoid();
    };

    // Declared first and so destroyed last, after the server, the storage and the repositories.
    QObject context;
    FakeApiServer server;
    std::shared_ptr<MemoryTokenStorage> storage;
    // The struct never deletes these three clients itself; context was passed to the functions
    // that made them.
    HttpClient *authDio = nullptr;
    HttpClient *mainClient = nullptr;
    HttpClient *makhzanDio = nullptr;
    std::shared_ptr<AuthTokenRepositoryImpl> authTokenRepository;
    std::shared_ptr<DioAuthTokenInterceptor> interceptor;
    std::shared_ptr<AuthRepositoryImpl> authRepository;
};

} // namespace server_test

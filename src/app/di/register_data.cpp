// Registrations of the data layer: platform stores, services, data sources,
// repositories. Add yours in the container's order.
#include "app/di/configure_dependencies.h"
#include "app/di/register_module.h"
#include "data/shared_preference/preferences_store.h"
#include "data/shared_preference/secure_credential_store.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/shared_preferences_helper.h"

#include "core/authorize/permission_provider.h"
#include "core/config/app_config.h"
#include "core/util/log.h"
#include "data/datasource/local/entries_db_service.h"
#include "data/datasource/local/leitner_word_db_service.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/makhzan_base_info_db_service.h"
#include "data/datasource/local/saved_word_category_db_service.h"
#include <QCoreApplication>
#include <QDir>
#include "data/datasource/remote/api_remote_data_sources.h"
#include "data/datasource/remote/auth_remote_data_source.h"
#include "data/repository/api_repositories.h"
#include "data/repository/auth_repository_impl.h"
#include "data/repository/dictionary_repository_impl.h"
#include "data/repository/leitner_repository_impl.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/api_services_impl.h"
#include "data/service/auth_service_impl.h"
#include "data/service/crypto/rsa_encrypter.h"
#include "data/service/http/future_support.h"
#include "data/service/http/http_clients.h"
#include "data/service/http/http_mock_adapter.h"
#include "data/service/mock/canned_content_server.h"
#include "data/service/mock/service_mocks.h"
#include "core/util/json_file_helper.h"
#include "data/service/http/secure_token_storage.h"
#include "data/service/http/token_interceptor.h"

namespace {

// The four boxes of the application's store, opened with the key built from AppConfig's
// settings once the collection has placed the store. The first of their steps starts all four
// openings, so the boxes are read side by side; each step then waits for its own box, and they
// are registered in the container's order.
struct BoxOpenings
{
    // Lets start() be called from each box step and from the dictionary table's builder while the
    // boxes are opened once.
    bool started = false;
    // These futures are assigned by start(), so a reader must call start() first, as boxStep does.
    QFuture<std::shared_ptr<Box<DictionaryEntry>>> entries;
    QFuture<std::shared_ptr<Box<MakhzanBaseInfo>>> makhzanBaseInfo;
    QFuture<std::shared_ptr<Box<LeitnerWord>>> leitnerWord;
    QFuture<std::shared_ptr<Box<SavedWordCategory>>> savedWordCategory;
    // The table over the dictionary's box, made with the openings: it builds its search index on
    // the thread that finishes the opening, at once, rather than once the UI thread is free to hand
    // it the box. The container hands it out when first asked for.
    std::shared_ptr<EntriesDbServiceImpl> entriesTable;

    // Runs inside a step of configureDependencies, when AppConfig is registered by the core layer
    // and the step for the BoxCollection has been awaited. Moving a box step ahead of the
    // collection's step would break that.
    void start(ServiceLocator &l)
    {
        if (started)
            return;
        started = true;
        // The returned collection is not used. The request states the dependency: the store has to
        // be in place before a box is opened in it.
        l.get<BoxCollection>();
        // In "test" the configuration is a lazy singleton, so asking for it here may be what
        // builds it and starts the canned content server.
        const LocalDbSettings settings = LocalDbSettings::fromConfig(*l.get<AppConfig>());
        using EntriesBox = std::shared_ptr<Box<DictionaryEntry>>;
        // A future keeps one continuation: the table hears of the opening first, then the container.
        const auto forTable = vesk_future::startedPromise<EntriesBox>();
        // The table gets the future of a promise that is still open, and it is made before the
        // opening begins, so it is already waiting whenever the box arrives.
        entriesTable = std::make_shared<EntriesDbServiceImpl>(forTable->future());
        // With Launch::Sync the continuation runs on the thread that finishes the opening, or
        // right here if the opening has already finished. Posting it to the UI thread instead
        // would delay the index until that thread is free.
        entries = LocalDatabase::getLiteDatabaseEntries(settings, Kesto)
                      .then(QtFuture::Launch::Sync, [forTable](QFuture<EntriesBox> opened) {
                          // result() copies the shared pointer and leaves it in the future, so it
                          // can be read twice: once for the table's promise and once for the
                          // container. If the opening failed, the second call rethrows, and
                          // `entries` carries the same error.
                          vesk_future::settle(forTable, [&] { return opened.result(); });
                          return opened.result();
                      });
        // The remaining boxes have no early listener, so their futures go to the container as they
        // are. None is waited for here, which lets the openings overlap.
        makhzanBaseInfo = LocalDatabase::getLiteDatabasemakhzanBaseInfo(settings, Kesto);
        leitnerWord = LocalDatabase::getLiteDatabaseLeitnerWord(settings, Kesto);
        savedWordCategory = LocalDatabase::getLiteDatabaseSavedWordCategory(settings, Kesto);
    }
};

// Takes a pointer to the member rather than the future itself, because the futures do not exist
// yet when the steps are listed. The captured shared pointer keeps the openings alive for as long
// as the step or its builder is held.
template<class V>
RegistrationStep boxStep(std::shared_ptr<BoxOpenings> openings, QFuture<std::shared_ptr<Box<V>>> BoxOpenings::*box)
{
    return [openings, box](ServiceLocator &c, RegisterModule &) {
        return c.registerSingletonAsync<Box<V>>([openings, box](ServiceLocator &l) {
            // The first box step to run does the work of start(); for the later ones the call
            // returns at once.
            openings->start(l);
            // Copying a QFuture shares its state, so the container waits on the very opening that
            // start() began.
            return (*openings).*box;
        });
    };
}

} // namespace

// Only appends steps; the registrations happen when configureDependencies runs them. The order
// carries meaning: the box collection comes before the boxes, the awaited preferences before their
// helper, and the permission provider last, after both the real and the mock token services have
// had their turn.
void registerData(std::vector<RegistrationStep> &steps)
{
    // The box store in the application-support directory, with the record adapters.
    steps.push_back([](ServiceLocator &c, RegisterModule &) {
        // The future of this builder is returned as the step's own, so the following steps wait
        // until the collection is there.
        return c.registerSingletonAsync<BoxCollection>([](ServiceLocator &) { return LocalDatabase::getDatabase(); });
    });
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &m) {
        // The builder runs on first use, which may come after start-up has ended and `m` is gone
        // with its Run. It therefore makes a module of its own instead of capturing the reference.
        c.registerLazySingleton<SecureCredentialStore>([](ServiceLocator &) { return RegisterModule{}.secureStorage(); });
    }));
    steps.push_back([](ServiceLocator &c, RegisterModule &m) {
        // Capturing `m` by reference works because this step's future is awaited: the pending
        // continuation holds the Run in which the module lives. A lazy builder could not rely on
        // that.
        return c.registerSingletonAsync<PackageInfo>([&m](ServiceLocator &) { return m.getPackageInfo(); });
    });
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerLazySingleton<SecureStorageHelper>([](ServiceLocator &l) {
            return std::make_shared<SecureStorageHelper>(l.get<SecureCredentialStore>());
        });
    }));
    steps.push_back([](ServiceLocator &c, RegisterModule &m) {
        // As with the package information, the module reference is needed only while the step is
        // awaited. Later steps can count on the preferences being loaded.
        return c.registerSingletonAsync<PreferencesStore>([&m](ServiceLocator &) { return m.getSharedPreferences(); });
    });
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // Needs no waiting of its own, because the step before has already delivered the
        // PreferencesStore.
        c.registerLazySingleton<SharedPreferencesHelper>([](ServiceLocator &l) {
            return std::make_shared<SharedPreferencesHelper>(l.get<PreferencesStore>());
        });
    }));

    // The four encrypted boxes and their tables.
    auto openings = std::make_shared<BoxOpenings>();
    // The dictionary's box is by far the largest: its step starts the openings but the container
    // does not wait for it, so the window shows while it is read. The table over it takes it once it
    // is open, and the start-up screen's database step waits for that.
    steps.push_back([openings](ServiceLocator &c, RegisterModule &m) {
        // The dictionary's box is registered once open; the container does not wait for it.
        boxStep<DictionaryEntry>(openings, &BoxOpenings::entries)(c, m);
        // A finished future makes the runner go straight on. The box's own future is dropped here,
        // so an error in opening the dictionary does not fail configureDependencies; it reaches
        // the table through the promise made in start().
        return QtFuture::makeReadyFuture();
    });
    // The dictionary's step has already begun all the openings, so the waits of these steps
    // overlap. If the three boxes took 30, 50 and 20 ms side by side, the steps together would
    // wait about 50 ms rather than 100.
    steps.push_back(boxStep<MakhzanBaseInfo>(openings, &BoxOpenings::makhzanBaseInfo));
    steps.push_back(boxStep<LeitnerWord>(openings, &BoxOpenings::leitnerWord));
    steps.push_back(boxStep<SavedWordCategory>(openings, &BoxOpenings::savedWordCategory));
    steps.push_back(syncStep([openings](ServiceLocator &c, RegisterModule &) {
        // Unlike the tables below, this one is not built from a box in the container, which may
        // still be opening. It returns the table made by start(), so a caller can receive it
        // before its entries are there.
        c.registerLazySingleton<EntriesDbService>([openings](ServiceLocator &l) {
            openings->start(l);
            return openings->entriesTable;
        });
        // This table and the next two ask the container for their box directly. That works because
        // the steps of those boxes were awaited before this one; a box whose step is not awaited
        // must not be taken this way.
        c.registerLazySingleton<LeitnerWordDbService>([](ServiceLocator &l) {
            return std::make_shared<LeitnerWordDbServiceImpl>(l.get<Box<LeitnerWord>>());
        });
        c.registerLazySingleton<MakhzanBaseInfoDbService>([](ServiceLocator &l) {
            return std::make_shared<MakhzanBaseInfoDbServiceImpl>(l.get<Box<MakhzanBaseInfo>>());
        });
        c.registerLazySingleton<SavedWordCategoryDbService>([](ServiceLocator &l) {
            return std::make_shared<SavedWordCategoryDbServiceImpl>(l.get<Box<SavedWordCategory>>());
        });
        c.registerLazySingleton<LeitnerRepository>([](ServiceLocator &l) {
            // Fetched in a statement of its own, so the category table is built before the word
            // table. Within one argument list the order of two calls would be unspecified.
            auto categories = l.get<SavedWordCategoryDbService>();
            return std::make_shared<LeitnerRepositoryImpl>(categories, l.get<LeitnerWordDbService>());
        });
    }));

    // Server access: clients, the token stage, services, data sources, repositories.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // Registrations marked with this set are left out in "test", where the mock step further
        // down registers the same types. A service added here needs a counterpart there, or
        // whatever depends on it cannot be built in "test".
        const Envs real{QStringLiteral("prod"), QStringLiteral("dev")};
        c.registerLazySingleton<TokenStorage>([](ServiceLocator &l) {
            return std::make_shared<SecureTokenStorage>(l.get<SecureStorageHelper>());
        });
        // The empty environment set leaves the client registered in "test" as well, where a mock
        // adapter is bound to it. The name tells it apart from the other clients of the same type,
        // and lookups must repeat it exactly.
        c.registerLazySingleton<HttpClient>(
            [](ServiceLocator &l) {
                return std::shared_ptr<HttpClient>(http_clients::makeAuthTokenClient(l.get<AppConfig>()->apiHost()));
            },
            {}, QStringLiteral("authDio"));
        c.registerLazySingleton<HttpClient>(
            [](ServiceLocator &l) {
                return std::shared_ptr<HttpClient>(http_clients::makeMakhzanClient(l.get<AppConfig>()->apiHost()));
            },
            {}, QStringLiteral("makhzanDio"));
        // The service receives a bare pointer, so it does not keep the client alive; the
        // container's singleton does. It uses "authDio" and not the unnamed client, because that
        // client needs the interceptor, which needs the token repository and so this service: the
        // builders would call each other in a circle.
        c.registerLazySingleton<AuthTokenService>(
            [](ServiceLocator &l) { return std::make_shared<AuthTokenServiceImpl>(l.get<HttpClient>(QStringLiteral("authDio")).get()); },
            real);
        c.registerLazySingleton<AuthTokenRemoteDataSource>([](ServiceLocator &l) {
            return std::make_shared<AuthTokenRemoteDataSourceImpl>(l.get<AuthTokenService>());
        });
        c.registerLazySingleton<AuthTokenRepository>([](ServiceLocator &l) {
            return std::make_shared<AuthTokenRepositoryImpl>(l.get<AuthTokenRemoteDataSource>(), l.get<TokenStorage>());
        });
        // Joins the stored tokens, the refresh and the "authDio" client for use by the unnamed
        // client. The refresh closure holds the repository by shared pointer, so it stays usable
        // however long the interceptor keeps it.
        c.registerLazySingleton<DioAuthTokenInterceptor>([](ServiceLocator &l) {
            auto repository = l.get<AuthTokenRepository>();
            auto refresh = [repository]() {
                // Reduces the outcome to a yes or no: a right value becomes true and a left one
                // false, so the interceptor learns whether the refresh worked but not why it
                // failed.
                return repository->refreshAuthToken().then([](const RefreshAuthTokenEither &outcome) {
                    return outcome.isRight();
                });
            };
            // The interceptor's notes are written in development builds only.
            DioAuthTokenInterceptor::InfoLog log;
            // In the other environments `log` is passed on as default-constructed, without a
            // target.
            if (l.environment() == QLatin1String("dev"))
                log = [](const QString &line) { Log::i(line); };
            return std::make_shared<DioAuthTokenInterceptor>(l.get<TokenStorage>(), refresh,
                                                             l.get<HttpClient>(QStringLiteral("authDio")).get(), log);
        });
        // Registered without a name, so a plain get<HttpClient>() finds it, as does a lookup with
        // an empty name such as the mock parts make. Building it also builds the interceptor and
        // the chain of token services behind that.
        c.registerLazySingleton<HttpClient>([](ServiceLocator &l) {
            return std::shared_ptr<HttpClient>(
                http_clients::makeMainClient(l.get<AppConfig>()->apiHost(), l.get<DioAuthTokenInterceptor>()));
        });

        // The services from here on are lazy, so no client is made until a repository or data
        // source first asks for one. Each holds a bare pointer to a client owned by the container.
        c.registerLazySingleton<AuthService>([](ServiceLocator &l) { return std::make_shared<AuthServiceImpl>(l.get<HttpClient>().get()); }, real);
        c.registerLazySingleton<CinemaService>([](ServiceLocator &l) { return std::make_shared<CinemaServiceImpl>(l.get<HttpClient>().get()); }, real);
        c.registerLazySingleton<DictionaryService>([](ServiceLocator &l) { return std::make_shared<DictionaryServiceImpl>(l.get<HttpClient>().get()); }, real);
        c.registerLazySingleton<DiscountService>([](ServiceLocator &l) { return std::make_shared<DiscountServiceImpl>(l.get<HttpClient>().get()); }, real);
        c.registerLazySingleton<AppService>([](ServiceLocator &l) { return std::make_shared<AppServiceImpl>(l.get<HttpClient>().get()); }, real);
        // The movie source goes through its own client, so its requests do not pass the token
        // interceptor given to the unnamed one.
        c.registerLazySingleton<MakhzanService>(
            [](ServiceLocator &l) { return std::make_shared<MakhzanServiceImpl>(l.get<HttpClient>(QStringLiteral("makhzanDio")).get()); },
            real);
        c.registerLazySingleton<SubtitleService>([](ServiceLocator &) { return std::make_shared<SubtitleServiceImpl>(); }, real);

        // The data sources carry no environment filter: real and mock services are exchanged one
        // level below, and the code from here up is the same in "test" as in "prod".
        c.registerLazySingleton<AuthRemoteDataSource>([](ServiceLocator &l) { return std::make_shared<AuthRemoteDataSourceImpl>(l.get<AuthService>()); });
        c.registerLazySingleton<CinemaRemoteDataSource>([](ServiceLocator &l) { return std::make_shared<CinemaRemoteDataSourceImpl>(l.get<CinemaService>()); });
        c.registerLazySingleton<DictionaryRemoteDataSource>([](ServiceLocator &l) { return std::make_shared<DictionaryRemoteDataSourceImpl>(l.get<DictionaryService>()); });
        c.registerLazySingleton<DiscountRemoteDataSource>([](ServiceLocator &l) { return std::make_shared<DiscountRemoteDataSourceImpl>(l.get<DiscountService>()); });
        c.registerLazySingleton<MakhzanRemoteDataSource>([](ServiceLocator &l) { return std::make_shared<MakhzanRemoteDataSourceImpl>(l.get<MakhzanService>()); });
        c.registerLazySingleton<SubtitleRemoteDataSource>([](ServiceLocator &) { return std::make_shared<SubtitleRemoteDataSourceImpl>(); });

        // The movie source: the RSA encrypter (its key file is a setting of the
        // installation) and the record under key 1 of the box "makhzanBaseInfo".
        c.registerLazySingleton<LazyRsaEncrypter>([](ServiceLocator &l) {
            QString keyFile = l.get<AppConfig>()->makhzanPrivateKeyFile();
            // A configured path is used as it is. Without one, the key is looked for beside the
            // executable: a program in /opt/app gives /opt/app/makhzan_private_key.pem, whatever
            // the working directory.
            if (keyFile.isEmpty())
                keyFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("makhzan_private_key.pem"));
            return std::make_shared<LazyRsaEncrypter>(keyFile);
        });
        // The repository does not see the database table itself, only a pair of closures to read
        // and write the one record. Both hold the table by shared pointer and must use the same
        // key, or a saved record would not be found again.
        c.registerLazySingleton<MakhzanRepository>([](ServiceLocator &l) {
            auto encrypter = l.get<LazyRsaEncrypter>();
            auto db = l.get<MakhzanBaseInfoDbService>();
            MakhzanInfoStore store{
                [db]() -> std::optional<MakhzanBaseInfo> {
                    const auto stored = db->get(MakhzanRepositoryImpl::kInfoKey);
                    // Nothing has been stored yet, for instance before the first successful check;
                    // the repository is told so by an empty optional.
                    if (!stored)
                        return std::nullopt;
                    // Copies the record into the optional, so the repository works on a value of
                    // its own and not on the stored object.
                    return *stored;
                },
                [db](const MakhzanBaseInfo &info) { return db->insertOrUpdateAsync(MakhzanRepositoryImpl::kInfoKey, info); },
            };
            // The encrypter is handed over as a closure, so its get() is called when the
            // repository needs the key and not while the container builds the repository.
            return std::make_shared<MakhzanRepositoryImpl>(l.get<MakhzanRemoteDataSource>(),
                                                           [encrypter] { return encrypter->get(); }, store);
        });

        c.registerLazySingleton<AuthRepository>([](ServiceLocator &l) {
            // The movie-source repository is taken from the container when a login needs it.
            auto check = [&l](const QString &address) -> QFuture<void> {
                // The question is put at each login, not when the repository is built. Without a
                // movie source the check counts as finished, and the login goes on. The closure
                // refers to the container itself, which must therefore outlive the repository.
                if (!l.isRegistered<MakhzanRepository>())
                    return vesk_future::readyVoid();
                // The empty continuation turns the result into a plain completion: the login can
                // wait for the check but does not see a failure reported in the Result. An
                // exception in the future would still be passed on.
                return l.get<MakhzanRepository>()->checkMakhzan(address).then([](const Result<MakhzanBaseInfo> &) {});
            };
            return std::make_shared<AuthRepositoryImpl>(l.get<AuthRemoteDataSource>(), l.get<TokenStorage>(), check);
        });
        c.registerLazySingleton<CinemaRepository>([](ServiceLocator &l) { return std::make_shared<CinemaRepositoryImpl>(l.get<CinemaRemoteDataSource>()); });
        c.registerLazySingleton<DiscountRepository>([](ServiceLocator &l) { return std::make_shared<DiscountRepositoryImpl>(l.get<DiscountRemoteDataSource>()); });
        // Sits directly on the service, with no data source between them.
        c.registerLazySingleton<AppRepository>([](ServiceLocator &l) { return std::make_shared<AppRepositoryImpl>(l.get<AppService>()); });
        c.registerLazySingleton<SubtitleRepository>([](ServiceLocator &) { return std::make_shared<SubtitleRepositoryImpl>(); });
    }));

    // Canned answers for "test": the mock adapters bound to the three clients,
    // and the mock services in place of the real ones.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        const Envs test{QStringLiteral("test")};
        // Neither this helper nor the adapters are limited to "test". Being lazy, they are not
        // built by registering them, and in this function it is the mock services that ask for
        // them.
        c.registerLazySingleton<JsonFileHelper>([](ServiceLocator &) { return std::make_shared<JsonFileHelper>(); });
        // Makes a builder for the adapter of one named client. The inner lambda copies the name,
        // because it runs long after adapterOf has returned.
        auto adapterOf = [](const QString &clientName) {
            return [clientName](ServiceLocator &l) {
                auto client = l.get<HttpClient>(clientName);
                // The client owns the adapter; the container's handle keeps the client alive with it.
                auto *adapter = new HttpMockAdapter(client.get());
                // The aliasing constructor: the handle points at the adapter but shares the
                // client's reference count. Releasing it never deletes the adapter directly, which
                // would otherwise be destroyed twice, once by the handle and once by the client.
                return std::shared_ptr<HttpMockAdapter>(client, adapter);
            };
        };
        c.registerLazySingleton<HttpMockAdapter>(adapterOf(QStringLiteral("makhzanDio")), {}, QStringLiteral("makhzanDioAdapter"));
        c.registerLazySingleton<HttpMockAdapter>(adapterOf(QStringLiteral("authDio")), {}, QStringLiteral("authDioAdapter"));
        // The empty name selects the unnamed client, and the adapter is itself registered without
        // a name.
        c.registerLazySingleton<HttpMockAdapter>(adapterOf(QString()));
        // Asking for the adapter is also what creates it and binds it to the client on first use.
        // The two names must belong together, since nothing here checks that the adapter was made
        // for that client.
        auto parts = [](ServiceLocator &l, const QString &clientName, const QString &adapterName) {
            return MockParts{l.get<HttpClient>(clientName).get(), l.get<HttpMockAdapter>(adapterName).get(),
                             l.get<JsonFileHelper>()};
        };
        // Also needs the canned server's address; the server is registered for "test" alone, as
        // this service is.
        c.registerLazySingleton<MakhzanService>(
            [parts](ServiceLocator &l) {
                return std::make_shared<MakhzanServiceMock>(
                    parts(l, QStringLiteral("makhzanDio"), QStringLiteral("makhzanDioAdapter")),
                    l.get<CannedContentServer>()->address(), l.get<AppConfig>()->makhzanPrivateKeyFile());
            },
            test);
        c.registerLazySingleton<AuthTokenService>(
            [parts](ServiceLocator &l) {
                return std::make_shared<AuthTokenServiceMock>(parts(l, QStringLiteral("authDio"), QStringLiteral("authDioAdapter")));
            },
            test);
        // The empty braces become empty names, so this mock and the ones below that use `parts`
        // share the unnamed client and its adapter.
        c.registerLazySingleton<DiscountService>([parts](ServiceLocator &l) { return std::make_shared<DiscountServiceMock>(parts(l, {}, {})); }, test);
        c.registerLazySingleton<SubtitleService>([](ServiceLocator &) { return std::make_shared<SubtitleServiceMock>(); }, test);
        c.registerLazySingleton<AppService>([parts](ServiceLocator &l) { return std::make_shared<AppServiceMock>(parts(l, {}, {})); }, test);
        c.registerLazySingleton<AuthService>([parts](ServiceLocator &l) { return std::make_shared<AuthServiceMock>(parts(l, {}, {})); }, test);
        c.registerLazySingleton<CinemaService>([parts](ServiceLocator &l) { return std::make_shared<CinemaServiceMock>(parts(l, {}, {})); }, test);
        c.registerLazySingleton<DictionaryService>([parts](ServiceLocator &l) { return std::make_shared<DictionaryServiceMock>(parts(l, {}, {})); }, test);
    }));

    // The dictionary: the server's entries and the offline one.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // The entries table may still be waiting for its box when the repository is built. The
        // settings are worked out from AppConfig again, in the same way as for opening the boxes,
        // so both sides agree on them.
        c.registerLazySingleton<DictionaryRepository>([](ServiceLocator &l) {
            auto remote = l.get<DictionaryRemoteDataSource>();
            auto entries = l.get<EntriesDbService>();
            return std::make_shared<DictionaryRepositoryImpl>(remote, entries,
                                                              LocalDbSettings::fromConfig(*l.get<AppConfig>()));
        });
    }));

    // The permission provider, over the stored access token and the token
    // repository's refresh; created now where the server access is wired.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // Takes two closures instead of the storage and the repository. The token is read anew at
        // each call, so one saved after a login or refresh is seen; the refresh outcome is
        // dropped, leaving just its completion.
        c.registerLazySingleton<PermissionProvider>([](ServiceLocator &l) {
            auto storage = l.get<SecureStorageHelper>();
            auto repository = l.get<AuthTokenRepository>();
            return std::make_shared<PermissionProvider>(
                [storage] { return storage->jwtToken(); },
                [repository] { return repository->refreshAuthToken().then([](const RefreshAuthTokenEither &) {}); });
        });
        // The provider's builder needs the token repository, which ends in an AuthTokenService.
        // That exists in "prod", "dev" and "test"; under another environment name the provider
        // stays registered but is not built here. This step has to follow the mock services, or
        // the check would fail in "test".
        if (c.isRegistered<AuthTokenService>())
            c.get<PermissionProvider>();
    }));
}

// The start-up screen end to end in its window: the real page, view model,
// repositories over real boxes and preferences in a temporary folder, the
// loopback fake API server, the real dialog host and the real router.

#include "data/local/lite_db_zip_fixture.h"
#include "data/local/local_store_fixture.h"
#include "data/server/server_stack.h"
#include "support/future_wait.h"

#include "core/config/app_config.h"
#include "app/di/register_module.h"
#include "core/di/service_locator.h"
#include "app/di/view_model_factory_impl.h"
#include "core/models/adapters/record_adapters.h"
#include "core/navigation/app_link_source.h"
#include "core/navigation/app_router.h"
#include "core/util/analytics/analytic_service.h"
#include "core/util/localization.h"
#include "data/datasource/local/entries_db_service.h"
#include "data/datasource/local/leitner_word_db_service.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/saved_word_category_db_service.h"
#include "data/repository/api_repositories.h"
#include "data/repository/dictionary_repository_impl.h"
#include "data/repository/leitner_repository_impl.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/api_services_impl.h"
#include "data/service/crypto/rsa_encrypter.h"
#include "data/shared_preference/preferences_store.h"
#include "data/shared_preference/settings_record_readers.h"
#include "data/shared_preference/shared_preferences_helper.h"
#include "presentation/page/startup/startup_screen_state.h"
#include "presentation/page/startup/startup_view_model.h"
#include "presentation/resource/strings.h"
#include "widget/common/dialog/dialog_presenter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QElapsedTimer>
#include <QTest>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QQmlComponent>

#include <unistd.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using server_test::await;

// A dictionary asset of `count` entries, encrypted as the application's asset is.
QByteArray dictionaryJson(int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i) {
        const QString word = QStringLiteral("word%1").arg(i);
        list.append(QJsonObject{{"i", i},
                                {"t", word},
                                {"d", QJsonArray{QJsonObject{{"i", i}, {"t", "gloss of " + word}, {"ot", "noun"}}}},
                                {"st", QJsonArray{QJsonObject{{"i", i}, {"t", word}, {"ei", i}}}}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Records every action the screen reports.
class RecordingStrategy : public AnalyticStrategy<BaseAnalyticAction>
{
public:
    void performAction(const BaseAnalyticAction &action) override
    {
        names << action.name();
        versions << action.params().value(QStringLiteral("version")).toString();
    }
    QStringList names;
    QStringList versions;
};

// What the dialog host was asked to show.
struct ShownDialog
{
    int type = -1;
    QString title;
    QString text;
    QString confirmText;
    QString cancelText;
    bool hasCancel = false;
    bool dismissible = true;
    QVariantList customColumns;
};

class StartupScreenTest : public LocalStoreFixture
{
protected:
    void SetUp() override
    {
        LocalStoreFixture::SetUp();
        Localization::instance().init(QStringLiteral(VESK_BINARY_DIR "/bin/assets/translations"), std::nullopt, {});
        ASSERT_TRUE(waitUntil([] { return Localization::instance().isLoaded(); }));

        prefsStore = await(PreferencesStore::open(dir.filePath(QStringLiteral("preferences.ini"))));
        prefs = std::make_shared<SharedPreferencesHelper>(prefsStore);

        writeAsset(dictionaryJson(3));

        server.publicKeyPem = server_test::testKeyPair().publicPem;
        makhzanInfo = MakhzanBaseInfo({}, server.makhzanAddress());

        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        QObject::connect(router.get(), &AppRouter::locationChanged, router.get(),
                         [this] { locations << router->location(); });
        c.registerSingleton<AppConfig>(std::make_shared<TestConfig>());
        c.registerSingleton<SharedPreferencesHelper>(prefs);
        c.registerFactory<PackageInfo>([this](ServiceLocator &) { return std::make_shared<PackageInfo>(package); });
        analytics = std::make_shared<RecordingStrategy>();
        c.registerSingleton<AnalyticService>(
            std::make_shared<AnalyticService>(std::vector<std::shared_ptr<AnalyticStrategyBase>>{analytics}));
        c.registerFactory<StartupViewModel>([this](ServiceLocator &) {
            auto keyPem = server_test::testKeyPair().privatePem;
            auto makhzan = std::make_shared<MakhzanRepositoryImpl>(
                std::make_shared<MakhzanRemoteDataSourceImpl>(std::make_shared<MakhzanServiceImpl>(stack.makhzanDio)),
                [keyPem] {
                    return vesk_future::ready<std::shared_ptr<const RsaEncrypter>>(std::make_shared<RsaEncrypter>(keyPem));
                },
                MakhzanInfoStore{[this] { return makhzanInfo; },
                                 [this](const MakhzanBaseInfo &info) {
                                     makhzanInfo = info;
                                     return vesk_future::readyVoid();
                                 }});
            return std::make_shared<StartupViewModel>(
                std::make_shared<DictionaryRepositoryImpl>(nullptr, entriesOpening ? entriesOpening : entries,
                                                           assetSettings()),
                std::make_shared<AppRepositoryImpl>(std::make_shared<AppServiceImpl>(stack.mainClient)), prefs, makhzan,
                std::make_shared<LeitnerRepositoryImpl>(categories, leitner));
        });

        StartupScreenState::setUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        newDialogHost();
        engine.addImportPath(QStringLiteral("qrc:/"));
    }

    void TearDown() override
    {
        closeWindow();
        StartupScreenState::setUrlOpener({});
        dialogs.reset();
        AppLinkSource::instance().release();
        AppLinkSource::instance().setInitialLink({});
        ServiceLocator::instance().reset();
        // The start's last preference writes may still be under way, and the screen's view model
        // holds the preferences until a later turn of the event loop. Once nothing else holds the
        // store, dropping it waits for its writes: they land before the case's folder goes, not
        // in a folder made again after it.
        prefs.reset();
        EXPECT_TRUE(waitUntil([this] { return prefsStore.use_count() == 1; })) << "the preferences are still held";
        prefsStore.reset();
        LocalStoreFixture::TearDown();
    }

    // The router's pages go with their window only at the next turn of the event loop (the
    // page host's delegates are deleted later), and their animations (the start's spinner)
    // keep running until then: they end here, while this case's engine still exists.
    void closeWindow()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A dialog host of its own that notes each dialog it is handed.
    void newDialogHost()
    {
        dialogs.reset();
        dialogs = std::make_unique<DialogPresenter>();
        lastSeen = nullptr;
        QObject::connect(dialogs.get(), &DialogPresenter::dialogsChanged, dialogs.get(), [this] {
            auto *top = qobject_cast<ArtDialogState *>(dialogs->top());
            if (!top || top == lastSeen)
                return;
            lastSeen = top;
            shown.append({top->typeIndex(), top->title(), top->text(), top->confirmText(), top->cancelText(),
                          top->hasCancel(), top->barrierDismissible(), top->customColumns()});
        });
    }

    LocalDbSettings assetSettings() const
    {
        LocalDbSettings s = settings;
        s.dictionaryAssetPath = dir.filePath(QStringLiteral("dictionary.asset"));
        return s;
    }
    void writeAsset(const QByteArray &json, const QByteArray &password = {})
    {
        const QByteArray key = password.isEmpty() ? getLiteDbPassword(settings).toUtf8() : password;
        QFile f(assetSettings().dictionaryAssetPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lite_db_fixture::aesZip(json, key));
    }

    // A configuration stored by an earlier start whose check is recent, and a
    // dictionary already imported: the start goes straight to its dialogs.
    void storeEarlierStart(const RemoteConfigModel &config)
    {
        await(setRemoteConfog(*prefs, config));
        await(prefs->setLastRemteConfigCheckDateTime(QDateTime::currentDateTime().addSecs(-3600)));
        await(prefs->setIsInitializedLiteDatabase());
        await(entries->insertAsync(DictionaryEntry(1, QStringLiteral("word1"))));
        await(prefs->setLiteDatabaseEntryCount(1));
    }

    // A colour of the application's theme, as the screens read it.
    QColor themeColour(const char *role)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Vesk\nQtObject { property color value: AppTheme." + QByteArray(role) + " }",
                          QUrl(QStringLiteral("qrc:/startup_test/Theme.qml")));
        std::unique_ptr<QObject> theme(component.create());
        return theme ? theme->property("value").value<QColor>() : QColor();
    }

    // The application's root: the router's pages and the dialog host's window.
    void startApplication()
    {
        router->go(QStringLiteral("/startup"));
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Vesk
Window {
    width: 900; height: 680
    color: AppTheme.background
    flags: Qt.FramelessWindowHint | Qt.Window
    PageHost {
        anchors.fill: parent; shellPages: false
        LayoutMirroring.enabled: Strings.isRtl
        LayoutMirroring.childrenInherit: true
    }
}
)",
                          QUrl(QStringLiteral("qrc:/startup_test/Root.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->show();
        ASSERT_TRUE(waitUntil([this] { return screen() != nullptr; }));
        locations.clear();
    }

    // Pages hang in the item tree under the router's page host.
    static StartupScreenState *findScreen(QQuickItem *item)
    {
        if (!item)
            return nullptr;
        if (auto *s = qobject_cast<StartupScreenState *>(item))
            return s;
        for (QQuickItem *child : item->childItems())
            if (auto *s = findScreen(child))
                return s;
        return nullptr;
    }
    StartupScreenState *screen() const { return window ? findScreen(window->contentItem()) : nullptr; }
    bool finished() const { return screen() && screen()->isFinished(); }
    ArtDialogState *topDialog() const { return qobject_cast<ArtDialogState *>(dialogs->top()); }
    // Runs one start to its end; false when it never ended.
    bool runStart()
    {
        startApplication();
        return waitUntil([this] { return !screen() || finished(); });
    }

    // When set, the start's table of entries instead of the open one.
    std::shared_ptr<EntriesDbService> entriesOpening;
    std::shared_ptr<PreferencesStore> prefsStore;
    std::shared_ptr<SharedPreferencesHelper> prefs;
    server_test::SnackBarRecorder snacks;
    server_test::ServerStack stack;
    FakeApiServer &server = stack.server;
    std::optional<MakhzanBaseInfo> makhzanInfo;
    PackageInfo package{QStringLiteral("2.4.0"), QStringLiteral("41")};
    std::shared_ptr<RecordingStrategy> analytics;
    std::shared_ptr<AppRouter> router;
    std::unique_ptr<DialogPresenter> dialogs;
    ArtDialogState *lastSeen = nullptr;
    QList<ShownDialog> shown;
    QStringList opened;
    QStringList locations;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(StartupScreenTest, FirstRunFetchesImportsReportsAndGoesOn)
{
    server.on("GET", "/api/config/setting", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"vc", 41}, {"fu", false}, {"um", "new"}, {"uu", "https://example.org/get"}});
    });
    writeAsset(dictionaryJson(400));
    const QDateTime before = QDateTime::currentDateTime();

    QList<int> progress;
    startApplication();
    auto *vm = qobject_cast<StartupViewModel *>(screen()->viewModel());
    ASSERT_TRUE(vm);
    // The screen and its view model go once the router moves on, so their last
    // state is kept here as it changes.
    int lastProgress = vm->value().importProgress;
    bool lastLoading = vm->value().isLoading;
    QObject::connect(vm, &ViewModelBase::stateDataChanged, vm, [&] {
        lastProgress = vm->value().importProgress;
        lastLoading = vm->value().isLoading;
        if (lastProgress >= 0 && (progress.isEmpty() || progress.last() != lastProgress))
            progress << lastProgress;
    });
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));

    EXPECT_EQ(Localization::instance().currentLocale(), QStringLiteral("fa_IR"));
    // The configuration was fetched (the check time was the epoch) and kept with its time.
    EXPECT_EQ(server.countOf(QStringLiteral("/api/config/setting")), 1);
    EXPECT_EQ(remoteConfg(*prefs).vc, 41);
    EXPECT_EQ(remoteConfg(*prefs).uu, QStringLiteral("https://example.org/get"));
    EXPECT_GE(prefs->lastRemoteConfigCheckDateTime().toMSecsSinceEpoch(), before.toMSecsSinceEpoch() - 1000);
    // The movie-source information was refreshed.
    EXPECT_EQ(server.countOf(QStringLiteral("/makhzan/base/info")), 1);
    // The dictionary is in its box, marked, with the progress shown up to the end.
    EXPECT_EQ(entriesBox->length(), 400);
    EXPECT_TRUE(prefs->isInitializedLiteDatabase());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), 0);
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "the bar never goes back";
    EXPECT_EQ(lastProgress, -1) << "the bar is gone after the import";
    EXPECT_FALSE(lastLoading);
    // The default word category.
    ASSERT_EQ(categoryBox->length(), 1);
    // Equal version code: no dialog at all.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(analytics->names, (QStringList{"AppInstall", "AppUpdate"}));
    EXPECT_EQ(analytics->versions, (QStringList{"2.4.0", "2.4.0"}));
    EXPECT_TRUE(waitUntil([this] { return !prefs->isNewInstall() && prefs->AppVersionAnalytics() == "2.4.0"; }));
    EXPECT_EQ(locations, QStringList{"/cinema"});
}

TEST_F(StartupScreenTest, SecondRunWithinADayNeitherFetchesNorImportsNorReportsAgain)
{
    ASSERT_TRUE(runStart());
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));
    ASSERT_EQ(server.countOf(QStringLiteral("/api/config/setting")), 1);
    ASSERT_EQ(entriesBox->length(), 3);
    const qint64 checkedAt = prefs->lastRemoteConfigCheckDateTime().toMSecsSinceEpoch();
    closeWindow();

    // The import must not run again: a changed asset would show it.
    writeAsset(dictionaryJson(5));
    analytics->names.clear();
    ASSERT_TRUE(runStart());
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));
    EXPECT_EQ(server.countOf(QStringLiteral("/api/config/setting")), 1);
    EXPECT_EQ(prefs->lastRemoteConfigCheckDateTime().toMSecsSinceEpoch(), checkedAt);
    EXPECT_EQ(entriesBox->length(), 3);
    EXPECT_EQ(categoryBox->length(), 1) << "the default category is added once";
    EXPECT_TRUE(analytics->names.isEmpty());

    // A mark over an emptied box imports again.
    closeWindow();
    await(entriesBox->deleteAll(entriesBox->keys()));
    ASSERT_TRUE(runStart());
    EXPECT_EQ(entriesBox->length(), 5);
}

// A dictionary box cut to a quarter by a damaged disk is imported again at the next start and the
// learner is told; the learner's own boxes keep what they hold. An install of an earlier build,
// which kept no count of the import, is measured against the asset.
TEST_F(StartupScreenTest, ADictionaryBoxThatLostPartOfItsFileIsImportedAgain)
{
    const int count = 60;
    struct Case
    {
        const char *name;
        bool earlierBuild;
    };
    for (const Case c : {Case{"counted by this build", false}, Case{"imported by an earlier build", true}}) {
        SCOPED_TRACE(c.name);
        closeWindow();
        await(entriesBox->deleteAll(entriesBox->keys()));
        await(prefsStore->remove(SharedPreferencesHelper::kLiteDatabaseEntryCount));
        snacks.infos.clear();
        writeAsset(dictionaryJson(count));
        ASSERT_TRUE(runStart());
        ASSERT_EQ(entriesBox->length(), count);
        ASSERT_TRUE(prefs->isInitializedLiteDatabase());
        await(leitner->insertAsync(LeitnerWord(0, 1, 0, QStringLiteral("word7"), QDateTime::currentDateTime(), 7)));
        const int categoryCount = categoryBox->length(), words = leitnerBox->length();
        EXPECT_TRUE(snacks.infos.isEmpty());
        if (c.earlierBuild)
            await(prefsStore->remove(SharedPreferencesHelper::kLiteDatabaseEntryCount));

        // The box's file loses three quarters of its bytes while the program is not running.
        closeWindow();
        await(entriesBox->compact());
        entries.reset();
        leitner.reset();
        categories.reset();
        await(entriesBox->close());
        await(leitnerBox->close());
        await(categoryBox->close());
        const QString file = dir.filePath(QStringLiteral("entries.kesto"));
        const qint64 size = QFileInfo(file).size();
        ASSERT_GT(size, 0) << file.toStdString();
        ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), size / 4), 0);
        open();
        ASSERT_GT(entriesBox->length(), 0) << "the whole frames before the cut are read";
        ASSERT_LT(entriesBox->length(), count);

        ASSERT_TRUE(runStart());
        ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));
        EXPECT_EQ(entriesBox->length(), count);
        EXPECT_EQ(snacks.infos, QStringList{Strings::dictionary_restored_message()}) << "the learner is told";
        EXPECT_EQ(categoryBox->length(), categoryCount);
        EXPECT_EQ(leitnerBox->length(), words);
        EXPECT_EQ(prefs->liteDatabaseEntryCount().value_or(-1), count);

        // Whole again, the next start imports nothing.
        closeWindow();
        snacks.infos.clear();
        writeAsset(dictionaryJson(count + 5));
        ASSERT_TRUE(runStart());
        EXPECT_EQ(entriesBox->length(), count);
        EXPECT_TRUE(snacks.infos.isEmpty());
        await(leitnerBox->deleteAll(leitnerBox->keys()));
    }
}

TEST_F(StartupScreenTest, RemoteConfigurationIsFetchedOnlyWhenDue)
{
    const RemoteConfigModel storedConfig(7, false, QStringLiteral("stored"));
    struct Case
    {
        const char *name;
        qint64 lastCheckOffsetSecs; // from now
        bool serverFails;
        bool fetches;
        int versionAfter;
        bool checkTimeMoves;
    };
    const Case cases[] = {
        {"checked an hour ago", -3600, false, false, 7, false},
        {"checked just under a day ago", -86000, false, false, 7, false},
        {"checked over a day ago", -86500, false, true, 9, true},
        {"check time in the future", 30 * 86400, false, true, 9, true},
        {"failed fetch keeps the stored configuration and the time", -86500, true, true, 7, false},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        server.on("GET", "/api/config/setting", [fails = c.serverFails](const FakeRequest &) {
            return fails ? FakeReply::withStatus(502) : FakeReply::envelope(QJsonObject{{"vc", 9}, {"fu", true}});
        });
        await(setRemoteConfog(*prefs, storedConfig));
        const QDateTime lastCheck = QDateTime::currentDateTime().addSecs(c.lastCheckOffsetSecs);
        await(prefs->setLastRemteConfigCheckDateTime(lastCheck));

        auto vm = locator().get<StartupViewModel>();
        QList<bool> loading;
        QObject::connect(vm.get(), &ViewModelBase::stateDataChanged, vm.get(), [&] { loading << vm->value().isLoading; });
        const RemoteConfigModel got = await(vm->getRemoteConfig());

        EXPECT_EQ(server.countOf(QStringLiteral("/api/config/setting")), c.fetches ? 1 : 0) << c.name;
        EXPECT_EQ(got.vc, c.versionAfter) << c.name;
        EXPECT_EQ(remoteConfg(*prefs).vc, c.versionAfter) << c.name;
        EXPECT_EQ(prefs->lastRemoteConfigCheckDateTime() != lastCheck, c.checkTimeMoves) << c.name;
        EXPECT_EQ(loading, (QList<bool>{true, false})) << c.name;
    }
    EXPECT_TRUE(snacks.errors.isEmpty()) << "the configuration call only logs";
}

TEST_F(StartupScreenTest, FailedImportShowsTheErrorAndStaysAndTheNextStartTriesAgain)
{
    server.on("GET", "/api/config/setting", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"vc", 99}, {"fu", false}, {"ms", QJsonObject{{"t", "Hi"}, {"m", "Hello"}}}});
    });
    writeAsset(dictionaryJson(3), "not the password");
    ASSERT_TRUE(runStart());

    ASSERT_EQ(shown.size(), 1) << "only the error: neither the server message nor the update dialog";
    EXPECT_EQ(shown[0].type, int(ArtSweetAlertType::danger));
    EXPECT_EQ(shown[0].text, Strings::dialog_database_error_message());
    EXPECT_EQ(screen()->errorText(), Strings::error_loading_database());
    auto *errorLine = screen()->findChild<QQuickItem *>(QStringLiteral("startupError"));
    ASSERT_TRUE(errorLine);
    EXPECT_TRUE(errorLine->isVisible());
    EXPECT_EQ(errorLine->property("text").toString(), Strings::error() + " : " + Strings::error_loading_database());
    EXPECT_FALSE(prefs->isInitializedLiteDatabase());
    EXPECT_EQ(entriesBox->length(), 0);
    EXPECT_EQ(categoryBox->length(), 1) << "the default category is added even so";
    EXPECT_EQ(analytics->names, (QStringList{"AppInstall", "AppUpdate"})) << "reported in both cases";

    // The error stays: closing the dialog and waiting changes nothing.
    topDialog()->confirm();
    server_test::spin(300);
    EXPECT_EQ(router->location(), QStringLiteral("/startup"));
    EXPECT_TRUE(locations.isEmpty());

    // The next start imports (the mark was not set), then shows the message
    // and the update that the failed start held back.
    closeWindow();
    shown.clear();
    writeAsset(dictionaryJson(3));
    startApplication();
    ASSERT_TRUE(waitUntil([this] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0].title, QStringLiteral("Hi"));
    EXPECT_TRUE(prefs->isInitializedLiteDatabase());
    EXPECT_EQ(entriesBox->length(), 3);
    EXPECT_EQ(categoryBox->length(), 1);
    topDialog()->confirm();
    ASSERT_TRUE(waitUntil([this] { return shown.size() == 2; }));
    EXPECT_EQ(shown[1].title, Strings::update() + " !");
    topDialog()->cancel();
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));
    EXPECT_EQ(server.countOf(QStringLiteral("/api/config/setting")), 1);
}

// The window does not wait for the dictionary's box: the start's database step does. While the box
// opens the screen stays loading; once open, an imported dictionary is not imported again. A box that
// cannot be opened is the database error, and nothing is imported.
TEST_F(StartupScreenTest, TheDatabaseStepWaitsForTheDictionaryBoxToOpen)
{
    storeEarlierStart(RemoteConfigModel{});
    writeAsset(dictionaryJson(5)); // an import would show
    auto opening = std::make_shared<QPromise<std::shared_ptr<Box<DictionaryEntry>>>>();
    opening->start();
    entriesOpening = std::make_shared<EntriesDbServiceImpl>(opening->future());
    startApplication();
    auto *vm = qobject_cast<StartupViewModel *>(screen()->viewModel());
    ASSERT_TRUE(vm);
    // The movie-source refresh is the step before the database's, which then stands loading.
    ASSERT_TRUE(waitUntil([&] {
        return server.countOf(QStringLiteral("/makhzan/base/info")) == 1 && vm->value().isLoading;
    }));
    server_test::spin(500);
    EXPECT_FALSE(finished());
    EXPECT_TRUE(vm->value().isLoading);
    EXPECT_EQ(router->location(), QStringLiteral("/startup"));

    opening->addResult(entriesBox);
    opening->finish();
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));
    EXPECT_EQ(entriesBox->length(), 1) << "the imported dictionary was not imported again";
    EXPECT_TRUE(shown.isEmpty());

    closeWindow();
    auto failing = std::make_shared<QPromise<std::shared_ptr<Box<DictionaryEntry>>>>();
    failing->start();
    failing->setException(std::make_exception_ptr(KestoError(QStringLiteral("no room"), KestoError::Kind::Io)));
    failing->finish();
    entriesOpening = std::make_shared<EntriesDbServiceImpl>(failing->future());
    ASSERT_TRUE(runStart());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, Strings::dialog_database_error_message());
    EXPECT_EQ(screen()->errorText(), Strings::error_loading_database());
    EXPECT_EQ(entriesBox->length(), 1) << "nothing was imported";
    server_test::spin(300);
    EXPECT_EQ(router->location(), QStringLiteral("/startup"));
}

TEST_F(StartupScreenTest, ServerMessageComesBeforeTheUpdateCheck)
{
    RemoteConfigModel config(10, false);
    config.ms = RemoteConfigMessageModel(QStringLiteral("News"), QStringLiteral("A new film"),
                                         QStringLiteral("https://example.org/i.png"));
    storeEarlierStart(config);
    startApplication();
    ASSERT_TRUE(waitUntil([this] { return topDialog() != nullptr; }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("News"));
    EXPECT_EQ(shown[0].text, QStringLiteral("A new film"));
    EXPECT_EQ(shown[0].customColumns, QVariantList{QUrl(QStringLiteral("https://example.org/i.png"))});
    server_test::spin(200);
    EXPECT_EQ(shown.size(), 1) << "the start waits for the message to close";
    EXPECT_EQ(router->location(), QStringLiteral("/startup"));

    topDialog()->barrierTapped();
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));
    EXPECT_EQ(shown.size(), 1) << "version 10 is older than build 41: no update dialog";
    EXPECT_EQ(server.countOf(QStringLiteral("/api/config/setting")), 0) << "the stored message is shown again";
}

TEST_F(StartupScreenTest, UpdateDialogs)
{
    enum class Press { None, Confirm, Cancel, Barrier };
    struct Case
    {
        const char *name;
        QString buildNumber;
        int vc;
        bool fu;
        std::optional<QString> um;
        std::optional<QString> uu;
        Press press;
        bool dialog;
        bool goesOn;
        QString opens;
    };
    const QString site = StartupScreenState::makerWebSite();
    const Case cases[] = {
        {"equal version code", "41", 41, false, {}, {}, Press::None, false, true, {}},
        {"build number not a number", "4.1-beta", 1000000, true, {}, {}, Press::None, false, true, {}},
        {"optional, install", "41", 42, false, QString("Get it"), QString("https://example.org/get"), Press::Confirm,
         true, true, "https://example.org/get"},
        {"optional, later", "41", 42, false, {}, {}, Press::Cancel, true, true, {}},
        {"optional, tap beside it", "41", 42, false, {}, QString(""), Press::Barrier, true, true, {}},
        {"forced, tap beside it", "41", 42, true, {}, {}, Press::Barrier, true, false, {}},
        {"forced, install", "41", 42, true, QString(""), {}, Press::Confirm, true, false, site},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        package.buildNumber = c.buildNumber;
        storeEarlierStart(RemoteConfigModel(c.vc, c.fu, c.um, std::nullopt, c.uu));
        shown.clear();
        opened.clear();
        locations.clear();
        ASSERT_TRUE(runStart());
        if (c.dialog) {
            ASSERT_TRUE(waitUntil([this] { return topDialog() != nullptr; }));
            ASSERT_EQ(shown.size(), 1) << shown.last().title.toStdString() << " / " << shown.last().text.toStdString();
            const ShownDialog &d = shown[0];
            EXPECT_EQ(d.type, int(ArtSweetAlertType::success));
            EXPECT_EQ(d.title, Strings::update() + " !");
            EXPECT_EQ(d.text, c.um && !c.um->isEmpty() ? *c.um : Strings::update_default_message());
            EXPECT_EQ(d.confirmText, Strings::install_app());
            EXPECT_EQ(d.hasCancel, !c.fu);
            if (!c.fu)
                EXPECT_EQ(d.cancelText, Strings::later() + "!");
            EXPECT_EQ(d.dismissible, !c.fu);
            EXPECT_EQ(router->location(), QStringLiteral("/startup")) << "nothing happens before an answer";
            switch (c.press) {
            case Press::Confirm: topDialog()->confirm(); break;
            case Press::Cancel: topDialog()->cancel(); break;
            case Press::Barrier: topDialog()->barrierTapped(); break;
            case Press::None: break;
            }
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
        server_test::spin(300);
        EXPECT_EQ(locations, c.goesOn ? QStringList{"/cinema"} : QStringList{}) << "on to the catalogue once, or stays";
        EXPECT_EQ(opened, c.opens.isEmpty() ? QStringList{} : QStringList{c.opens});
        if (c.fu && c.press == Press::Barrier)
            EXPECT_NE(topDialog(), nullptr) << "a forced dialog ignores the barrier";
        closeWindow();
        newDialogHost(); // a forced dialog is still open
    }
}

// The check compares the server's version code with the number this build
// carries (the CMake setting VESK_BUILD_NUMBER), as the container hands it out.
TEST_F(StartupScreenTest, TheUpdateCheckUsesThisBuildsOwnNumber)
{
    package = *await(RegisterModule().getPackageInfo());
    ASSERT_EQ(package.buildNumber, QStringLiteral(VESK_TEST_BUILD_NUMBER));
    bool isNumber = false;
    const int build = package.buildNumber.toInt(&isNumber);
    ASSERT_TRUE(isNumber);
    for (const int vc : {build, build + 1}) {
        SCOPED_TRACE(vc);
        storeEarlierStart(RemoteConfigModel(vc, true));
        shown.clear();
        locations.clear();
        ASSERT_TRUE(runStart());
        if (vc > build) {
            ASSERT_TRUE(waitUntil([this] { return topDialog() != nullptr; }));
            EXPECT_EQ(shown.size(), 1);
            EXPECT_EQ(router->location(), QStringLiteral("/startup")) << "a forced update keeps the start here";
        } else {
            ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }));
            EXPECT_TRUE(shown.isEmpty()) << "a server at this build's own number offers no update";
        }
        closeWindow();
        newDialogHost();
    }
}

TEST_F(StartupScreenTest, LinksAndFilesHandedOverDuringStartUpOpenAfterIt)
{
    const QString film = dir.filePath(QStringLiteral("film.mp4"));
    const QString later = dir.filePath(QStringLiteral("film.en.srt"));
    const QString last = dir.filePath(QStringLiteral("film.fa.srt"));
    const QString link = QStringLiteral("vesklink://code?ABC");
    AppLinkSource &source = AppLinkSource::instance();
    source.setInitialLink(film);
    // The start waits for its configuration until the hand-overs have come.
    QPromise<void> configAnswer;
    configAnswer.start();
    const QFuture<void> held = configAnswer.future();
    server.on("GET", "/api/config/setting", [held](const FakeRequest &) {
        FakeReply r = FakeReply::envelope(QJsonObject{{"vc", 1}, {"fu", false}});
        r.heldUntil = held;
        return r;
    });
    // Before the start-up screen exists nobody listens: the link is held too.
    source.deliver(link);

    QStringList heard;
    startApplication();
    // The stream outlives this case: the listener goes with it.
    QObject listener;
    QObject::connect(&source, &AppLinkSource::linkReceived, &listener, [&](const QString &l) {
        heard << router->location() + " " + l;
    });
    QSignalSpy onStartupScreen(screen(), &ScreenState::appLink);
    source.deliver(later);
    source.deliver(last);
    configAnswer.finish();
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/videoPlay"); }));

    EXPECT_EQ(onStartupScreen.count(), 0) << "nothing reached the start-up screen";
    EXPECT_EQ(heard, QStringList{"/cinema " + link}) << "the link went to the catalogue's stream";
    EXPECT_EQ(source.initialLink(), film) << "the film given at launch opens in the local-file player";
    EXPECT_EQ(source.takePendingFiles(), QStringList({later, last})) << "then every file handed over, in order";
    ASSERT_EQ(router->stack().size(), 2);
    EXPECT_EQ(router->stack().first().match.location, QStringLiteral("/cinema"));
    EXPECT_FALSE(source.isHolding());

    // After the start, links flow as usual.
    heard.clear();
    source.deliver(link);
    EXPECT_EQ(heard, QStringList{"/videoPlay " + link});
}

// The first run's import in the window, with its progress, under the real display.
TEST_F(StartupScreenTest, ImportProgressScreenshot)
{
    writeAsset(dictionaryJson(30000));
    startApplication();
    window->setColor(Qt::black);
    auto *vm = qobject_cast<StartupViewModel *>(screen()->viewModel());
    ASSERT_TRUE(vm);
    ASSERT_TRUE(waitUntil([vm] { return vm->value().importProgress >= 15; }, 30000)) << "the import shows progress";

    auto *bar = screen()->findChild<QQuickItem *>(QStringLiteral("startupImportBar"));
    auto *percentText = screen()->findChild<QQuickItem *>(QStringLiteral("startupImportPercent"));
    auto *spinner = screen()->findChild<QQuickItem *>(QStringLiteral("startupSpinner"));
    ASSERT_TRUE(bar && percentText && spinner);

    // The filled part of the bar is the theme's primary colour, the rest its
    // track colour; the ring over the logo starts at the top in the primary colour.
    const QColor primary = themeColour("primary");
    const QColor track = themeColour("surfaceVariant");
    ASSERT_TRUE(primary.isValid() && track.isValid());
    ASSERT_NE(primary, track);
    const bool mirrored = bar->property("mirrored").toBool();
    EXPECT_EQ(mirrored, Localization::instance().currentLocale() == QLatin1String("fa_IR"));
    auto isNear = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
            && std::abs(a.blue() - b.blue()) < 40;
    };
    QImage shot;
    qreal dpr = 1;
    auto colourAt = [&](QQuickItem *item, QPointF p) {
        const QPointF s = item->mapToScene(p);
        return QColor(shot.pixel(int(s.x() * dpr), int(s.y() * dpr)));
    };
    // The bar eases towards each new value, so a frame drawn on a loaded
    // machine may still trail the text: frames are taken until one shows the
    // progress of its moment (bounded), and that frame is checked.
    int before = 0, percent = 0, share = 0;
    bool onlyAtStart = true;
    QElapsedTimer sinceFirstShot;
    sinceFirstShot.start();
    do {
        before = vm->value().importProgress;
        shot = window->grabWindow();
        percent = vm->value().importProgress;
        dpr = shot.devicePixelRatio();
        shot = shot.convertToFormat(QImage::Format_RGB32);
        // Along the bar from its start edge (the right one when the layout is
        // mirrored for Persian): the filled share follows the percentage shown.
        int filled = 0, unfilled = 0;
        onlyAtStart = true;
        for (int i = 1; i < int(bar->width()) - 1; ++i) {
            const qreal x = mirrored ? bar->width() - 1 - i : i;
            const QColor c = colourAt(bar, QPointF(x, bar->height() / 2));
            if (isNear(c, primary)) {
                ++filled;
                onlyAtStart = onlyAtStart && unfilled == 0;
            } else if (isNear(c, track)) {
                ++unfilled;
            }
        }
        share = 100 * filled / std::max(1, filled + unfilled);
        if (share >= before - 20 && share <= percent + 5)
            break;
        QTest::qWait(50);
    } while (sinceFirstShot.elapsed() < 10000 && vm->value().importProgress < 100);
    const QString dir = QStringLiteral(VESK_BINARY_DIR "/screenshots/startup");
    QDir().mkpath(dir);
    shot.save(dir + QStringLiteral("/startup_import_progress.png"));

    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(percentText->property("text").toString().endsWith('%'));
    EXPECT_GE(share, before - 20) << "filled " << share << "% between " << before << "% and " << percent << "%";
    EXPECT_LE(share, percent + 5) << "filled " << share << "% between " << before << "% and " << percent << "%";
    EXPECT_TRUE(onlyAtStart) << "the filled part begins at the start edge";
    const QColor ringTop = colourAt(spinner, QPointF(spinner->width() / 2 + 2, 2));
    EXPECT_TRUE(isNear(ringTop, primary)) << ringTop.name().toStdString();
    // The logo stands in its box: it is not a blank square.
    auto *logo = screen()->findChild<QQuickItem *>(QStringLiteral("startupLogo"));
    ASSERT_TRUE(logo);
    const QRectF logoRect = logo->mapRectToScene(QRectF(20, 20, 60, 60));
    QSet<QRgb> colours;
    for (int y = int(logoRect.top() * dpr); y < int(logoRect.bottom() * dpr); y += 3)
        for (int x = int(logoRect.left() * dpr); x < int(logoRect.right() * dpr); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 4);

    // The import goes on to its end (the interface was never held up).
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/cinema"); }, 50000));
    EXPECT_EQ(entriesBox->length(), 30000);
}

} // namespace

// A start that stops here (the dictionary could not be made ready, or an update
// is forced) opens nothing that was handed over: the learner is told what was
// not opened, for what came during the start and for what comes later.
TEST_F(StartupScreenTest, AStartThatStopsSaysWhatWasHandedOverIsNotOpened)
{
    const QString film = dir.filePath(QStringLiteral("film.mp4"));
    const QString later = dir.filePath(QStringLiteral("film.en.srt"));
    const QString link = QStringLiteral("vesklink://code?ABC");
    AppLinkSource &source = AppLinkSource::instance();
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced update" : "database error");
        if (forced) {
            package.buildNumber = QStringLiteral("41");
            storeEarlierStart(RemoteConfigModel(42, true, std::nullopt, std::nullopt, std::nullopt));
        } else {
            writeAsset(dictionaryJson(3), "not the password");
        }
        source.setInitialLink(film);
        // Before the start-up screen exists nobody listens: the link is held.
        source.deliver(link);
        snacks.infos.clear();
        QStringList heard;
        QObject context;
        QObject::connect(&source, &AppLinkSource::linkReceived, &context, [&](const QString &l) { heard << l; });

        ASSERT_TRUE(runStart());
        ASSERT_TRUE(waitUntil([&] { return snacks.infos.size() == 1; }));
        EXPECT_TRUE(snacks.infos[0].contains(QStringLiteral("film.mp4"))) << snacks.infos[0].toStdString();
        EXPECT_TRUE(snacks.infos[0].contains(link)) << snacks.infos[0].toStdString();
        EXPECT_FALSE(source.isHolding());
        EXPECT_TRUE(source.initialLink().isEmpty());

        // A file handed over afterwards is refused the same way.
        source.deliver(later);
        ASSERT_TRUE(waitUntil([&] { return snacks.infos.size() == 2; }));
        EXPECT_TRUE(snacks.infos[1].contains(QStringLiteral("film.en.srt"))) << snacks.infos[1].toStdString();
        server_test::spin(200);
        EXPECT_EQ(router->location(), QStringLiteral("/startup"));
        EXPECT_EQ(heard, QStringList{later}) << "only what came after the stop went out, to be refused";
        window.reset();
        newDialogHost();
    }
}

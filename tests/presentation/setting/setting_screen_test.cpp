// The settings screen in a real window: its page and view model over the real
// secure store (the Secret Service of the test bus), the real speech engine,
// a real box file for the movie-source record and the loopback fake server's
// movie-source routes.

#include <QPointer>
#include <QQmlEngine> // before the registration macros of the headers below

#include "data/local/local_store_fixture.h"
#include "data/server/server_stack.h"
#include "support/future_wait.h"
#include "support/speech_engine_wait.h"

#include "app/di/view_model_factory_impl.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/util/localization.h"
#include "data/datasource/local/makhzan_base_info_db_service.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/api_services_impl.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "presentation/base/screen_state.h"
#include "presentation/page/setting/setting_view_model.h"
#include "presentation/resource/strings.h"
#include "presentation/widget/dictionary/text_to_speech_engine.h"
#include "widget/common/dialog/dialog_presenter.h"
#include "support/quick_items.h"

#include <QQmlComponent>
#include <QLocale>
#include <QPromise>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using server_test::await;

// Drives the settings page by object name and by pointer, and checks the effects on the screen, in
// the stores, and at the speech engine or the fake server. SetUp builds the stores and registers a
// factory for the view model; showScreen opens the page in a window, where a view model from that
// factory loads the stored record. typeAndCheck sends an address through the view model to the
// repository, which asks the server and writes a success to the box that storedAddress reads. Much
// of this runs asynchronously, so the tests wait for a state before judging it.
const QString kDefaultAddress = QStringLiteral("https://movies.example.org/makhzan/");

// Holds what has to outlive a window, so a test can close the page and open it again over the same
// stores. restart goes further and reopens the box from its file.
class SettingScreenTest : public LocalStoreFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: openInfoBox below needs the inherited settings and kesto.
        LocalStoreFixture::SetUp();
        // Localization is one object for the process, loaded by whichever test comes first.
        // Waiting for it here keeps the tests from comparing texts that are not there yet.
        if (!Localization::instance().isLoaded())
            Localization::instance().init(QStringLiteral(VESK_BINARY_DIR "/bin/assets/translations"), std::nullopt, {});
        ASSERT_TRUE(waitUntil([] { return Localization::instance().isLoaded(); }, 20000));

        // A fresh name for each test keeps its entries apart from those of other tests and earlier
        // runs in the same Secret Service.
        storage = std::make_shared<SecureStorageHelper>(std::make_shared<SecureCredentialStore>(
            QStringLiteral("vesk-settings-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
        openInfoBox();

        auto &c = ServiceLocator::instance();
        // Emptied before registering, so nothing an earlier test registered can answer.
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        // The lambda reads repository when a view model is asked for, not now, so a page opened
        // after restart gets the reopened one. It hands out a plain pointer to engine, so a view
        // model must not outlive the fixture.
        c.registerFactory<SettingViewModel>([this](ServiceLocator &) {
            return std::make_shared<SettingViewModel>(storage, &engine, repository, kDefaultAddress);
        });

        dialogs = std::make_unique<DialogPresenter>();
        // Notes the text of a dialog when it becomes the top one. The comparison with lastDialog
        // keeps a repeated signal for the same dialog from being noted twice. The presenter is
        // also the context object, so the connection ends with it.
        QObject::connect(dialogs.get(), &DialogPresenter::dialogsChanged, dialogs.get(), [this] {
            auto *top = qobject_cast<ArtDialogState *>(dialogs->top());
            if (top && top != lastDialog) {
                lastDialog = top;
                shownDialogs << top->text();
            }
        });
        engine.setSpeakTimeout(3000, 50);
        qml.addImportPath(QStringLiteral("qrc:/"));
    }

    void TearDown() override
    {
        // The window goes before the things its view model works with: the engine, the storage and
        // the repository.
        window.reset();
        // An engine still listing its voices when the case ends would outlive the process's end
        // on its thread: the case ends with the engine made.
        EXPECT_TRUE(waitFor(engine.whenReady(), kEngineReadyMs));
        dialogs.reset();
        repository.reset();
        // The registered factory captures this fixture, so it has to be dropped before the fixture
        // is destroyed.
        ServiceLocator::instance().reset();
        // TearDown runs even when an assertion stopped SetUp before openInfoBox, and infoBox is
        // null then. The close is awaited so that the base takes down its part after the box is
        // done.
        if (infoBox)
            awaitFuture(infoBox->close());
        LocalStoreFixture::TearDown();
    }

    void openInfoBox()
    {
        infoBox = awaitFuture(LocalDatabase::getLiteDatabasemakhzanBaseInfo(settings, *kesto));
        auto db = std::make_shared<MakhzanBaseInfoDbServiceImpl>(infoBox);
        // Joins the repository to the box through two functions, a read and a write, both under
        // kInfoKey. They hold db by shared pointer, so it lives as long as the repository that
        // uses them.
        MakhzanInfoStore store{
            [db]() -> std::optional<MakhzanBaseInfo> {
                const auto stored = db->get(MakhzanRepositoryImpl::kInfoKey);
                return stored ? std::optional<MakhzanBaseInfo>(*stored) : std::nullopt;
            },
            [db](const MakhzanBaseInfo &info) { return db->insertOrUpdateAsync(MakhzanRepositoryImpl::kInfoKey, info); },
        };
        // Kept beside the repository so that storedAddress can read the record without going
        // through the code under test.
        infoDb = db;
        // Requests go to the fake server through the stack's own client, and the encrypter source
        // answers at once with null.
        repository = std::make_shared<MakhzanRepositoryImpl>(
            std::make_shared<MakhzanRemoteDataSourceImpl>(std::make_shared<MakhzanServiceImpl>(stack.makhzanDio)),
            [] { return vesk_future::ready<std::shared_ptr<const RsaEncrypter>>(nullptr); }, store);
    }

    // The box closed and opened again from its file, as after a restart.
    void restart()
    {
        // The users of the box go before the box: the window with its view model, the repository,
        // then the database service. The close is awaited, so the reopening reads a file that is
        // finished with. The engine and the secure storage stay as they are.
        window.reset();
        repository.reset();
        infoDb.reset();
        awaitFuture(infoBox->close());
        openInfoBox();
    }

    // Empty both when no record is stored and when the record carries no address.
    std::optional<QString> storedAddress()
    {
        const auto stored = infoDb->get(MakhzanRepositoryImpl::kInfoKey);
        return stored ? stored->serverAddress : std::nullopt;
    }

    void showScreen()
    {
        // The route is set before the window exists, so the page host finds the settings page as
        // the current one when it is created.
        router->go(QStringLiteral("/setting"));
        QQmlComponent component(&qml);
        component.setData(R"(
import QtQuick
import Vesk
Window {
    width: 900; height: 680
    color: AppTheme.background
    PageHost { anchors.fill: parent; shellPages: true }
}
)",
                          QUrl(QStringLiteral("qrc:/setting_test/Root.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->show();
        // The page may come up some time after the window, so the view model is waited for before
        // its address is. On a first visit that address is kDefaultAddress, so the second wait
        // ends there too.
        ASSERT_TRUE(waitUntil([this] { return viewModel() != nullptr; }, 20000));
        // init has run once the address field holds an address.
        ASSERT_TRUE(waitUntil([this] { return !viewModel()->address().isEmpty(); }, 20000));
    }

    // Null while there is no window or no settings page in it, so a wait condition can test it
    // from the start.
    SettingViewModel *viewModel()
    {
        auto *screen = qobject_cast<ScreenState *>(named("settingScreen"));
        return screen ? qobject_cast<SettingViewModel *>(screen->viewModel()) : nullptr;
    }
    QQuickItem *named(const char *name) { return window ? findNamed(window->contentItem(), QLatin1String(name)) : nullptr; }
    // A hidden line and an absent one both read as empty, which is how the tests recognise that no
    // server is saved.
    QString blueLine()
    {
        QQuickItem *line = named("makhzanSavedAddress");
        // What it reads, without the marks that keep the address left to right.
        return line && line->isVisible()
            ? line->property("text").toString().remove(QChar(0x2066)).remove(QChar(0x2069))
            : QString();
    }

    // Types into the address field and presses the check button with the pointer.
    void typeAndCheck(const QString &address)
    {
        QQuickItem *field = named("makhzanAddressField");
        ASSERT_TRUE(field);
        field->setProperty("text", address);
        // The address is handed to the view model as well, so the check does not depend on the
        // field reporting a change made from code.
        viewModel()->setAddress(address);
        QQuickItem *button = named("makhzanCheckButton");
        ASSERT_TRUE(button);
        // Before it is laid out the button may have no width, and the click would then land on its
        // edge.
        ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->width() > 0; }));
        // The click needs scene coordinates, so the centre is mapped out of the button's own: a
        // button of 100 by 40 at (300, 200) is clicked at (350, 220).
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // True at once when no check is running, so a caller first has to see that its check has begun
    // or has been told.
    bool waitForCheckEnd()
    {
        return waitUntil([this] { return viewModel() && !viewModel()->value().checkingMakhzan; }, 30000);
    }
    // Counts over the whole test, since the tests here do not empty snacks; the comparison adds 1
    // or 0.
    int successSnackBars() const
    {
        int n = 0;
        for (const auto &r : snacks.shown)
            n += r.kind == SnackBarContentType::success;
        return n;
    }

    // Members are destroyed from the last to the first, so the window and the QML engine go before
    // the repository, the storage, the speech engine and the server stack.
    server_test::ServerStack stack;
    TextToSpeechEngine engine;
    std::shared_ptr<SecureStorageHelper> storage;
    std::shared_ptr<Box<MakhzanBaseInfo>> infoBox;
    std::shared_ptr<MakhzanBaseInfoDbServiceImpl> infoDb;
    std::shared_ptr<MakhzanRepositoryImpl> repository;
    std::shared_ptr<AppRouter> router;
    std::unique_ptr<DialogPresenter> dialogs;
    // Held weakly: a dialog taken away and a new one made at its address are two dialogs.
    QPointer<ArtDialogState> lastDialog;
    QStringList shownDialogs;
    SnackBarRecorder snacks;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(SettingScreenTest, FirstVisitShowsTheDefaults)
{
    // The interface is Persian, as the application makes it before the engine starts.
    struct Restore { QLocale locale; ~Restore() { QLocale::setDefault(locale); } } restore{QLocale()};
    // The default locale belongs to the whole process; restore puts the old one back on leaving,
    // also after a failed assertion.
    QLocale::setDefault(QLocale(QStringLiteral("fa_IR")));
    showScreen();
    const SettingData &record = viewModel()->value();
    EXPECT_EQ(record.learningLanguage, Languages::english());
    EXPECT_EQ(record.nativeLanguage, Languages::persian());
    EXPECT_EQ(viewModel()->address(), kDefaultAddress);
    EXPECT_EQ(named("makhzanAddressField")->property("text").toString(), kDefaultAddress);
    EXPECT_EQ(named("learningLanguageDropDown")->property("displayText").toString(), "English");
    EXPECT_EQ(named("nativeLanguageDropDown")->property("displayText").toString(), QStringLiteral("فارسی"));
    EXPECT_TRUE(blueLine().isEmpty());
    // No voice is stored: the field names the voice that speaks once the engine knows it, an
    // English one, and nothing is stored for it.
    ASSERT_TRUE(waitFor(engine.whenReady(), kEngineReadyMs));
    const QString inUse = engine.currentVoice().value("name").toString();
    ASSERT_FALSE(inUse.isEmpty());
    // The voice in use reports its locale in lower case: en-US is asked for and en-us is compared.
    // Without such a voice the engine has to speak with another, so the locale is then not judged.
    if (!engine.voices(QStringLiteral("en-US")).isEmpty())
        EXPECT_EQ(engine.currentVoice().value("locale").toString(), "en-us") << inUse.toStdString();
    // The engine being ready does not mean the field has been told already, so the name is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return named("voiceDropDown")->property("displayText").toString() == inUse; }))
        << named("voiceDropDown")->property("displayText").toString().toStdString();
    EXPECT_EQ(await(ttsVoice(*storage)), std::nullopt);
}

// A stored voice shows; one that cannot be read counts as none, and the rest
// of the screen still starts.
TEST_F(SettingScreenTest, StoredVoiceWellFormedAndMalformed)
{
    struct Case
    {
        const char *name;
        QString stored;
        QString shown;
    };
    // The second text is cut short and does not parse. The third parses, but its locale is a
    // number, and the usable name beside it is dropped along with it.
    const Case cases[] = {
        {"wellFormed", QStringLiteral("{\"locale\":\"en-US\",\"name\":\"Stored Voice\"}"), QStringLiteral("Stored Voice")},
        {"malformed", QStringLiteral("{\"locale\": 3"), QString()},
        {"wrongType", QStringLiteral("{\"locale\": 3, \"name\": \"x\"}"), QString()},
    };
    // The other settings are stored too, so the checks below show them loading beside an
    // unreadable voice. The address is the fake server's, which tells it from the default.
    await(storage->setLearnLanguage(QStringLiteral("en")));
    await(storage->setNativeLanguage(QStringLiteral("fa")));
    await(repository->checkMakhzan(stack.server.makhzanAddress()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The raw text is written, because setTTSVoice takes a finished voice and could not
        // produce the broken forms.
        await(storage->setTtsVoiceText(c.stored));
        showScreen();
        EXPECT_EQ(viewModel()->value().ttsVoiceName(), c.shown);
        EXPECT_EQ(named("voiceDropDown")->property("displayText").toString(), c.shown);
        EXPECT_EQ(viewModel()->value().learningLanguage, Languages::english());
        EXPECT_EQ(viewModel()->address(), stack.server.makhzanAddress());
        EXPECT_TRUE(blueLine().endsWith(stack.server.makhzanAddress())) << blueLine().toStdString();
        // The page is closed so that the next round's view model starts from the newly stored
        // text.
        window.reset();
    }
}

// voicesOfLocale is static, so neither an engine nor a window is needed. A dash and an underscore
// count as the same, but the region must match: en_US passes for en-US, while en-GB and a bare en
// do not.
TEST(SettingVoiceFilter, OnlyTheLearningLanguagesLocaleInTheEnginesOrder)
{
    auto voice = [](const char *locale, const char *name) {
        return QVariantMap{{"locale", QString::fromLatin1(locale)}, {"name", QString::fromLatin1(name)}};
    };
    struct Case
    {
        const char *name;
        QList<QVariantMap> engine;
        QStringList expected;
    };
    const Case cases[] = {
        {"dashForm", {voice("en-US", "a"), voice("fa-IR", "b"), voice("en-US", "c")}, {"a", "c"}},
        {"underscoreForm", {voice("en_US", "a"), voice("en-GB", "b")}, {"a"}},
        {"otherEnglishOnly", {voice("en-GB", "a"), voice("en", "b")}, {}},
        {"persianOnly", {voice("fa-IR", "a"), voice("fa_IR", "b")}, {}},
        {"none", {}, {}},
    };
    for (const Case &c : cases) {
        QStringList names;
        for (const auto &v : SettingViewModel::voicesOfLocale(c.engine, Languages::english().locale))
            names << v.name;
        EXPECT_EQ(names, c.expected) << c.name;
    }
}

TEST_F(SettingScreenTest, VoicesOfTheRealEngineAndAChosenVoiceShowsAtOnce)
{
    showScreen();
    // Asked before the engine has listed them, the voices come once it has; the drop-down shows
    // its loading mark meanwhile.
    viewModel()->loadVoices();
    EXPECT_TRUE(viewModel()->voicesLoading());
    EXPECT_TRUE(named("voicesLoading")->isVisible());
    ASSERT_TRUE(waitUntil([this] { return !viewModel()->voicesLoading(); }, kEngineReadyMs));
    EXPECT_FALSE(named("voicesLoading")->isVisible());
    ASSERT_FALSE(engine.voices().isEmpty());
    const auto voices = await(viewModel()->getTextToSpeechVoices());
    // The expected number is counted here from the engine's whole list, independently of the
    // filter the view model applies.
    const QString english = TextToSpeechEngine::normaliseLocale(QStringLiteral("en-US"));
    int expected = 0;
    for (const QVariantMap &v : engine.voices())
        expected += TextToSpeechEngine::normaliseLocale(v.value("locale").toString()) == english;
    ASSERT_EQ(voices.size(), expected);
    for (const auto &v : voices)
        EXPECT_EQ(TextToSpeechEngine::normaliseLocale(v.locale), english);
    // Without a voice there is nothing to choose, and the empty list has already been compared
    // with the count.
    if (voices.isEmpty())
        GTEST_SKIP() << "the engine has no en-US voice";

    // chooseVoice takes an index into the view model's own list, so that list has to be filled
    // first.
    viewModel()->loadVoices();
    ASSERT_TRUE(waitUntil([this, &voices] { return viewModel()->voices().size() == voices.size(); }));
    // The last voice is taken: where there are several it is not the first, which a mere fallback
    // could give. With five voices the index passed is 4.
    const TextToSpeechVoiceModel chosen = voices.last();
    viewModel()->chooseVoice(int(voices.size()) - 1);
    ASSERT_TRUE(waitUntil([this, &chosen] { return viewModel()->value().ttsVoice == chosen; }));
    EXPECT_EQ(named("voiceDropDown")->property("displayText").toString(), chosen.name);
    // The choice must have reached the secure store and the engine, both in the answer of
    // voiceInUse and in currentVoice.
    EXPECT_EQ(await(ttsVoice(*storage)), chosen);
    EXPECT_EQ(await(engine.voiceInUse()).value("name").toString(), chosen.name);
    EXPECT_EQ(engine.currentVoice().value("name").toString(), chosen.name);
    // The test sentence is spoken and the call returns.
    EXPECT_TRUE(waitFor(viewModel()->testTextToSpeech(), 20000));
}

// The learner opens the list with the pointer and picks a row of it: that voice is stored,
// named and spoken with.
TEST_F(SettingScreenTest, ARowOfTheOpenedListIsChosenWithThePointer)
{
    // The voices are read right below, so the engine must have finished listing them.
    ASSERT_TRUE(waitFor(engine.whenReady(), kEngineReadyMs));
    const auto voices = SettingViewModel::voicesOfLocale(engine.voices(), Languages::english().locale);
    if (voices.size() < 3)
        GTEST_SKIP() << "the engine has fewer than three en-US voices";
    showScreen();
    QQuickItem *dropDown = named("voiceDropDown");
    ASSERT_TRUE(dropDown);
    ASSERT_TRUE(waitUntil([&] { return dropDown->isVisible() && dropDown->width() > 0; }));
    // With no stored voice the field names the engine's voice in use; the list opens on its row.
    ASSERT_TRUE(waitUntil([&] { return viewModel()->value().ttsVoice.has_value(); }));
    // The position in the engine's order is also the row in the drop-down. The test relies on that
    // again when it turns the row it clicked back into a voice.
    const qsizetype inUse = voices.indexOf(*viewModel()->value().ttsVoice);
    ASSERT_GE(inUse, 0);
    // A popup is not an item itself, so it is read as a plain object and its content item as the
    // list.
    auto *popup = dropDown->property("popup").value<QObject *>();
    ASSERT_TRUE(popup);
    auto *list = popup->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(list);
    // Clicks the middle of the drop-down, then waits for the popup to be fully open and for a row
    // per voice, as the rows may come later than the popup.
    const auto openList = [&] {
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          dropDown->mapToScene(QPointF(dropDown->width() / 2, dropDown->height() / 2)).toPoint());
        return waitUntil([&] {
            return popup->property("opened").toBool() && list->property("count").toInt() == voices.size();
        });
    };
    ASSERT_TRUE(openList());
    EXPECT_EQ(dropDown->property("highlightedIndex").toInt(), inUse);
    // Another row the opened list shows whole.
    QQuickItem *row = nullptr;
    int other = -1;
    // Retried until a row fits: itemAtIndex gives null for a row the list has not built, and the
    // list may still be moving to the row of the voice in use.
    ASSERT_TRUE(waitUntil([&] {
        // The part of the content in view, in the rows' own coordinates. With contentY 40 and a
        // height of 200 it spans 40 to 240, so a row at 220 with a height of 40 ends at 260 and is
        // passed over; a click on a partly hidden row could miss it.
        const QRectF shown(0, list->property("contentY").toReal(), list->width(), list->height());
        for (int i = 0; i < voices.size(); ++i) {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            if (i != inUse && row && row->isVisible() && row->height() > 0
                && shown.contains(QRectF(row->x(), row->y(), row->width(), row->height()))) {
                // Returning here leaves row pointing at the item that was found, which the click
                // below uses.
                other = i;
                return true;
            }
        }
        return false;
    }));
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    const TextToSpeechVoiceModel chosen = voices.at(other);
    ASSERT_TRUE(waitUntil([&] { return viewModel()->value().ttsVoice == chosen; }));
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_EQ(dropDown->property("displayText").toString(), chosen.name);
    EXPECT_EQ(await(ttsVoice(*storage)), chosen);
    EXPECT_EQ(await(engine.voiceInUse()).value("name").toString(), chosen.name);
    // Opened again, the list stands on the row just chosen.
    ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
    ASSERT_TRUE(openList());
    EXPECT_EQ(dropDown->property("highlightedIndex").toInt(), other);
}

// Opening the voice list asks the engine for nothing: the chosen voice, which is not the first
// of its locale (the one a change of locale falls back to), stays the one the daemon speaks with.
TEST_F(SettingScreenTest, ListingVoicesLeavesTheChosenVoiceInPlace)
{
    ASSERT_TRUE(waitFor(engine.whenReady(), kEngineReadyMs));
    QMap<QString, QList<QVariantMap>> byLocale;
    for (const QVariantMap &v : engine.voices())
        byLocale[v.value("locale").toString()].append(v);
    std::optional<QVariantMap> later;
    // Takes the last voice of a locale that has several, preferring en-us. The map is walked in
    // key order: with two voices in de and three in en-us, the last de voice is taken first and
    // then replaced by the last en-us one, and a later fa changes nothing.
    for (const auto &list : std::as_const(byLocale))
        if (list.size() > 1 && (!later || list.first().value("locale") == "en-us"))
            later = list.last();
    if (!later)
        GTEST_SKIP() << "no locale of the engine has two voices";
    const TextToSpeechVoiceModel chosen = TextToSpeechVoiceModel::fromMap(*later);
    // The screen reads the store and the daemon speaks with the engine's voice, so both are set
    // and agree before the page opens.
    await(setTTSVoice(*storage, chosen));
    ASSERT_TRUE(await(engine.setVoice(*later)));

    showScreen();
    EXPECT_EQ(named("voiceDropDown")->property("displayText").toString(), chosen.name);
    // Three rounds through three ways of listing, the drop-down's load, the view model's future
    // and the engine's own list, so that a side effect of one of them would show.
    for (int open = 0; open < 3; ++open) {
        viewModel()->loadVoices();
        ASSERT_TRUE(waitUntil([this] { return !viewModel()->voicesLoading() && !viewModel()->voices().isEmpty(); }));
        await(viewModel()->getTextToSpeechVoices());
        engine.voices();
    }
    // Name and locale are both compared, since a fallback within the same locale would change the
    // name alone.
    const QVariantMap inUse = await(engine.voiceInUse());
    EXPECT_EQ(inUse.value("name").toString().toStdString(), chosen.name.toStdString());
    EXPECT_EQ(inUse.value("locale").toString().toStdString(), later->value("locale").toString().toStdString());
    EXPECT_EQ(named("voiceDropDown")->property("displayText").toString().toStdString(), chosen.name.toStdString());
}

TEST_F(SettingScreenTest, ASuccessfulCheckIsStoredShownAndKept)
{
    showScreen();
    const QString address = stack.server.makhzanAddress();
    // The spaces around the address must not be kept: what is stored and shown is compared with
    // the bare address.
    typeAndCheck(QStringLiteral("  ") + address + QStringLiteral(" "));
    // The start has to be seen first, because waitForCheckEnd would return at once if the press
    // had not taken effect yet.
    ASSERT_TRUE(waitUntil([this] { return viewModel()->value().checkingMakhzan; }));
    EXPECT_TRUE(named("makhzanCheckSpinner")->isVisible());
    ASSERT_TRUE(waitForCheckEnd());
    EXPECT_FALSE(named("makhzanCheckSpinner")->isVisible());
    EXPECT_EQ(storedAddress(), address);
    EXPECT_EQ(blueLine(), Strings::movie_source_address() + " : " + address);
    EXPECT_EQ(successSnackBars(), 1);
    EXPECT_TRUE(shownDialogs.isEmpty());
    EXPECT_EQ(stack.server.countOf(QStringLiteral("/makhzan/base/info")), 1);

    // The repository and the box are made anew, so the address shown next comes from the file and
    // not from memory.
    restart();
    showScreen();
    EXPECT_EQ(viewModel()->address(), address);
    EXPECT_EQ(blueLine(), Strings::movie_source_address() + " : " + address);
}

// The saved address came with a login answer: it shows as the text it is,
// never as markup that draws or fetches anything.
TEST_F(SettingScreenTest, TheSavedAddressShowsAsPlainText)
{
    // The base address ends with a slash, so an image drawn from this text would be asked for at
    // /img/x.png.
    const QString address = QStringLiteral("https://f.org/<br>x<img src=\"%1img/x.png\">")
                                .arg(stack.server.baseUrl());
    // Written straight into the box, so the text reaches the screen without having to pass a
    // check.
    awaitFuture(infoDb->insertOrUpdateAsync(MakhzanRepositoryImpl::kInfoKey, MakhzanBaseInfo({}, address)));
    showScreen();
    ASSERT_EQ(blueLine(), Strings::movie_source_address() + " : " + address);
    QQuickItem *line = named("makhzanSavedAddress");
    EXPECT_EQ(line->property("lineCount").toInt(), 1) << "a <br> would break the line";
    // A missing request proves something only after a fetch has had time to arrive.
    server_test::spin(200);
    EXPECT_EQ(stack.server.countOf(QStringLiteral("/img/x.png")), 0);
}

// Every failed check is told, and what was checked last stays in the box and on the screen.
TEST_F(SettingScreenTest, FailedChecksAreToldAndKeepTheSavedServer)
{
    const QString saved = stack.server.makhzanAddress();
    // Saved through the repository and not the screen, so this success raises no snack bar and the
    // count at the end can be zero.
    await(repository->checkMakhzan(saved));
    // Shortened after the successful check above. The slow route answers after 3000 ms, well past
    // these 500, so that case ends as a time-out.
    stack.makhzanDio->setDefaultTimeoutMs(500);
    const QString network = Strings::error_message_network_error();
    const QString invalid = Strings::error_message_makhzan_address_invalid();
    auto base = [this](const char *path) { return stack.server.baseUrl() + QLatin1String(path); };
    // This refusal and the next differ in "m" alone: a text there is shown as it stands, while
    // null falls back to the network message.
    stack.server.on("GET", "/withMessage/base/info", [](const FakeRequest &) {
        return FakeReply::text(R"({"v":null,"m":"m","i":false})");
    });
    stack.server.on("GET", "/noMessage/base/info", [](const FakeRequest &) {
        return FakeReply::text(R"({"v":null,"m":null,"i":false})");
    });
    stack.server.on("GET", "/broken/base/info", [](const FakeRequest &) { return FakeReply::withStatus(500); });
    stack.server.on("GET", "/slow/base/info", [](const FakeRequest &) {
        FakeReply reply = FakeReply::text(R"({"v":{"s":[]},"m":null,"i":true})");
        reply.delayMs = 3000;
        return reply;
    });
    // reachesServer says whether a request may go out at all. The empty address, the one without a
    // scheme, and those with ftp or file are refused before anything is sent.
    struct Case
    {
        const char *name;
        QString address;
        QString dialog;
        bool reachesServer;
    };
    const Case cases[] = {
        {"falseWithMessage", base("withMessage"), QStringLiteral("m"), true},
        {"falseWithoutMessage", base("noMessage"), network, true},
        {"status500", base("broken"), network, true},
        {"timeOut", base("slow"), network, true},
        {"empty", QString(), invalid, false},
        {"spaces", QStringLiteral("  "), invalid, false},
        {"noScheme", QStringLiteral("example.org/makhzan"), invalid, false},
        {"ftp", QStringLiteral("ftp://h"), invalid, false},
        {"file", QStringLiteral("file:///x"), invalid, false},
    };
    showScreen();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stack.server.clearRequests();
        shownDialogs.clear();
        typeAndCheck(c.address);
        // The dialog is waited for before the end of the check, as it proves that the press took
        // effect.
        ASSERT_TRUE(waitUntil([this] { return !shownDialogs.isEmpty(); }, 30000));
        ASSERT_TRUE(waitForCheckEnd());
        // Exactly one dialog per press, so a failure told twice would be caught as well.
        EXPECT_EQ(shownDialogs, QStringList{c.dialog});
        EXPECT_EQ(!stack.server.requests().isEmpty(), c.reachesServer);
        EXPECT_EQ(storedAddress(), saved);
        EXPECT_EQ(blueLine(), Strings::movie_source_address() + " : " + saved);
        // Dismisses the top dialog until none is left, so the next case starts with no dialog
        // open.
        while (ArtDialogState *open = qobject_cast<ArtDialogState *>(dialogs->top()))
            open->dismiss();
    }
    EXPECT_EQ(successSnackBars(), 0);
}

// A slow check overtaken by a quick one: the spinner stays until both have
// ended, and only the later press is stored and shown.
TEST_F(SettingScreenTest, ASlowCheckOvertakenByAQuickOneChangesNothing)
{
    const QString slow = stack.server.baseUrl() + QStringLiteral("slow");
    const QString quick = stack.server.makhzanAddress();
    // The slow answer is held until the quick check has been stored and looked at.
    QPromise<void> slowAnswer;
    slowAnswer.start();
    stack.server.on("GET", "/slow/base/info", [held = slowAnswer.future()](const FakeRequest &) {
        FakeReply reply = FakeReply::text(R"({"v":{"s":[]},"m":null,"i":true})");
        reply.heldUntil = held;
        return reply;
    });
    // Finishes the promise when a failed assertion leaves the test early, so the server is not
    // left holding the answer. On the normal path it is finished already and nothing happens.
    // Declared after slowAnswer, it is destroyed first, while its reference is still good.
    struct Release
    {
        QPromise<void> &promise;
        ~Release()
        {
            if (!promise.future().isFinished())
                promise.finish();
        }
    } release{slowAnswer};
    showScreen();
    typeAndCheck(slow);
    // The slow request must have arrived before the second press, or it would be open which check
    // is the overtaken one.
    ASSERT_TRUE(waitUntil([this] { return stack.server.countOf(QStringLiteral("/slow/base/info")) == 1; }));
    typeAndCheck(quick);
    ASSERT_TRUE(waitUntil([this, &quick] { return storedAddress() == quick; }, 20000));
    // Two checks are running, and the end of one must not clear the flag while the other is still
    // waiting.
    EXPECT_TRUE(viewModel()->value().checkingMakhzan) << "the slow check is still under way";
    EXPECT_TRUE(named("makhzanCheckSpinner")->isVisible());
    slowAnswer.finish();
    ASSERT_TRUE(waitForCheckEnd());
    // The slow answer came, and changed nothing.
    EXPECT_EQ(stack.server.countOf(QStringLiteral("/slow/base/info")), 1);
    // The slow answer is a well-formed success, so being overtaken is what keeps it from replacing
    // the address. For the same reason two successful answers lead to a single success message.
    EXPECT_EQ(storedAddress(), quick);
    EXPECT_EQ(blueLine(), Strings::movie_source_address() + " : " + quick);
    EXPECT_EQ(successSnackBars(), 1);
    EXPECT_TRUE(shownDialogs.isEmpty());
}

} // namespace

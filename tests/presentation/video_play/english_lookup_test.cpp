// The English line's look-up over real boxes and a loopback translation service.
#include "data/datasource/remote/api_remote_data_sources.h"
#include "data/local/local_store_fixture.h"
#include "support/fake_api_server.h"
#include "support/future_wait.h"

#include "core/di/service_locator.h"
#include "app/di/view_model_factory_impl.h"
#include "core/navigation/app_router.h"
#include "core/util/dialog_helper.h"
#include "data/repository/dictionary_repository_impl.h"
#include "data/repository/leitner_repository_impl.h"
#include "data/service/api_services_impl.h"
#include "data/service/http/http_clients.h"
#include "data/service/translate/translator_impl.h"
#include "data/service/translate/translator_mock.h"
#include "core/util/json_file_helper.h"
#include "widget/video_play/lookup/player_english_subtitle_view_model.h"
#include "widget/video_play/lookup/player_english_subtitle_widget_state.h"

#include "presentation/resource/strings.h"

#include <QDir>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

const QString kKey = QStringLiteral("406398.2087938574");
// The path that the fake server answers translation requests on. The tests also count requests by
// it, so a look-up that should stay offline can be checked by a count of 0.
const QString kPath = QStringLiteral("/translate_a/single");

// The one word stored offline. Its definitions are listed in the opposite order to their
// positions, so a page that follows list order instead of position shows them the wrong way round.
// The second definition has no first text, which covers the line without a secondary part.
DictionaryEntry runEntry()
{
    DictionaryEntry e(12, QStringLiteral("run"),
                      {DictionaryDefinition(2, QStringLiteral("verb"), QStringLiteral("to move fast")),
                       DictionaryDefinition(3, std::nullopt, QStringLiteral("to manage"))},
                      {DictionarySteam(5, QStringLiteral("run")), DictionarySteam(6, QStringLiteral("running"))});
    e.definitions[0].position = 2;
    e.definitions[1].position = 1;
    return e;
}

// Answers every dialog at once, as the learner would: confirm or cancel, with
// the form's boxes ticked by `tick`.
class AnsweringPresenter : public ArtDialogPresenter
{
public:
    // Registers itself as the presenter for as long as it lives, so a test declares it on the
    // stack before it opens the first dialog.
    AnsweringPresenter() { ArtSweetAlert::setPresenter(this); }
    ~AnsweringPresenter() override { ArtSweetAlert::clearPresenter(this); }
    void present(ArtDialogState *state) override
    {
        ++shown;
        titles << state->title();
        // The state now belongs to owner, so a state that still exists when the presenter goes is
        // deleted with it.
        state->setParent(&owner);
        // The answer is queued, not given inside present(), so the code that opened the dialog
        // finishes first. With owner as the context, an answer still queued when the presenter is
        // destroyed is dropped.
        QMetaObject::invokeMethod(&owner, [this, state] {
            // Only a dialog with a custom column has a form to tick. The ticking comes before
            // confirm(), so the boxes are already set when the answer is handled.
            if (!state->customColumns().isEmpty() && tick)
                tick(state->customColumns().first().value<QObject *>());
            if (confirm)
                state->confirm();
            else
                state->cancel();
        }, Qt::QueuedConnection);
    }
    bool confirm = true;
    std::function<void(QObject *form)> tick;
    // Raised when a dialog is presented, before its queued answer has run. A test that waits on
    // this count must still run the event loop before it checks what the answer did.
    int shown = 0;
    QStringList titles;
    QObject owner;
};

// Joins the local store, a fake HTTP server and the real repositories, and registers them so that
// the QML component gets its view model as it would in the app. Tests either mount() the component
// or take a bare view model from makeViewModel().
class EnglishLookup : public LocalStoreFixture
{
protected:
    void SetUp() override
    {
        LocalStoreFixture::SetUp();
        ASSERT_TRUE(server.start());
        server.on("GET", kPath, [this](const FakeRequest &request) {
            const QString q = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            // The answer is looked up by the exact decoded text, trailing space included. Any text
            // not in answers gets the zebra reply, so "zebra crossing " and "zebra " both come
            // back as "گورخر".
            FakeReply reply = FakeReply::text(answers.value(q, R"([[["گورخر","zebra",null,null,10]],null,"en"])"));
            // Held back long enough for a selection made after this one to finish first.
            if (q == QStringLiteral("slow "))
                reply.delayMs = 700;
            if (q == QStringLiteral("broken "))
                reply.status = 500;
            return reply;
        });
        awaitFuture(entries->insertOrUpdateAsync(12, runEntry()));
        // The look-up finds a word through the index, so the entry must be both stored and indexed
        // before a test selects it.
        awaitFuture(entries->indexReady());
        apiClient = http_clients::makeAuthTokenClient(server.baseUrl(), &context);
        auto service = std::make_shared<DictionaryServiceImpl>(apiClient);
        dictionary = std::make_shared<DictionaryRepositoryImpl>(
            std::make_shared<DictionaryRemoteDataSourceImpl>(service), entries, settings);
        leitnerRepository = std::make_shared<LeitnerRepositoryImpl>(categories, leitner);
        translator = std::make_shared<TranslatorImpl>(server.baseUrl(), kKey, 3000);

        auto &c = ServiceLocator::instance();
        // The locator is shared by the whole process, so registrations left from before are
        // dropped first.
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        c.registerSingleton<AppRouter>(std::make_shared<AppRouter>());
        // The lambda reads the fixture's members when a view model is made, not now. A test can
        // therefore put another translator in place, as long as it does so before mount().
        c.registerFactory<PlayerEnglishSubtitleViewModel>([this](ServiceLocator &) {
            return std::make_shared<PlayerEnglishSubtitleViewModel>(translator, dictionary, leitnerRepository);
        });
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override
    {
        // The component goes first, while its window and the registered services still exist. The
        // locator is reset before the fixture ends because its factory holds a pointer to this
        // fixture.
        widget.reset();
        window.reset();
        ServiceLocator::instance().reset();
        LocalStoreFixture::TearDown();
    }

    // A view model with no component around it, built from the same parts as the registered one.
    // The braced return builds it directly in the caller's variable, which matters because a
    // QObject cannot be copied.
    PlayerEnglishSubtitleViewModel makeViewModel() { return {translator, dictionary, leitnerRepository}; }

    // The component in a window of its own, showing one sentence.
    PlayerEnglishSubtitleWidgetState *mount(const QString &sentence = QStringLiteral("Run zebra run"))
    {
        QQmlComponent component(&engine);
        component.setData("import Vesk\nPlayerEnglishSubtitleWidget {}", QUrl());
        widget.reset(component.create());
        // ASSERT_ macros cannot be used in a function that returns a value. A failed load is
        // therefore recorded here with the QML error, and the null result lets the caller stop
        // with its own ASSERT_TRUE.
        EXPECT_TRUE(widget) << component.errorString().toStdString();
        auto *state = qobject_cast<PlayerEnglishSubtitleWidgetState *>(widget.get());
        if (!state)
            return nullptr;
        window = std::make_unique<QQuickWindow>();
        window->resize(900, 600);
        // This sets only the visual parent. The widget pointer still owns the component, which is
        // why TearDown() resets the two separately.
        state->setParentItem(window->contentItem());
        state->setY(500);
        window->show();
        state->setSentence(sentenceOf(sentence));
        QCoreApplication::processEvents();
        return state;
    }
    static VeskSentence sentenceOf(const QString &text, int position = 3)
    {
        return VeskSentence(position, 1000, 2000, text, QStringLiteral("متن"));
    }
    QObject *child(const char *name) const { return widget->findChild<QObject *>(QString::fromLatin1(name)); }
    bool isShown(const char *name) const
    {
        // A missing child gives null and counts as not shown. isVisible() also takes the parents
        // into account, so an item inside a hidden strip is not shown either.
        auto *item = qobject_cast<QQuickItem *>(child(name));
        return item && item->isVisible();
    }
    // The named property must exist and hold a popup, since its value is used without a null
    // check. A popup reports "opened" only once it has fully opened, so tests wait for true
    // instead of checking once.
    bool popupOpen(const char *property) const { return widget->property(property).value<QObject *>()->property("opened").toBool(); }
    int translateRequests() const { return server.countOf(kPath); }

    FakeApiServer server;
    QHash<QString, QByteArray> answers;
    QObject context;
    HttpClient *apiClient = nullptr;
    std::shared_ptr<DictionaryRepositoryImpl> dictionary;
    std::shared_ptr<LeitnerRepositoryImpl> leitnerRepository;
    std::shared_ptr<Translator> translator;
    // Declared before window and widget, so it is destroyed after them; QML objects must not
    // outlive their engine.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> widget;
};

} // namespace

// "Run, " must find the entry "run": case, comma and space do not matter to the offline look-up,
// while selectedText() keeps the selection as it was made.
TEST_F(EnglishLookup, AWordFoundOfflineOpensItsPagesAndAsksNoTranslation)
{
    auto *state = mount();
    ASSERT_TRUE(state);
    QSignalSpy selected(state, &PlayerEnglishSubtitleWidgetState::wordsSelected);
    ASSERT_TRUE(waitFor(state->selectAsync(QStringLiteral("Run, "))));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(state->selectedText(), QStringLiteral("Run, "));

    const PlayerEnglishSubtitleData d = state->data();
    ASSERT_EQ(d.dbDictionaryEntries.size(), 1);
    EXPECT_EQ(d.dbDictionaryEntries[0].text, QStringLiteral("run"));
    EXPECT_FALSE(d.searchingInDictionary);
    // An empty source means that no translation was started for this selection.
    EXPECT_TRUE(d.translatedSource().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return popupOpen("liteTooltip"); }, 5000)) << "the entries popup opens";
    EXPECT_FALSE(isShown("translationStrip"));
    EXPECT_EQ(translateRequests(), 0);
    QDir().mkpath(QStringLiteral(VESK_BINARY_DIR "/screenshots/lookup"));
    // The condition never holds, so this just runs the event loop for 300 ms, letting the popup be
    // drawn before the window is grabbed.
    waitUntil([] { return false; }, 300);
    window->grabWindow().save(QStringLiteral(VESK_BINARY_DIR "/screenshots/lookup/entries_popup.png"));

    // The page lists the definitions by position, the secondary text beside its line.
    const QVariantList lines = PlayerEnglishSubtitleWidgetState::definitionLines(d.dbDictionaryEntriesVariant()[0].toMap());
    // The entry lists "to move fast" (position 2) before "to manage" (position 1); the lines come
    // out as 1, then 2. The definition without a first text leaves out the "secondary" key
    // altogether instead of holding an empty one.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toMap().value("text").toString(), QStringLiteral("1- to manage"));
    EXPECT_FALSE(lines[0].toMap().contains("secondary"));
    EXPECT_EQ(lines[1].toMap().value("text").toString(), QStringLiteral("2- to move fast"));
    EXPECT_EQ(lines[1].toMap().value("secondary").toString(), QStringLiteral("verb"));
}

TEST_F(EnglishLookup, AMissShowsTheStripUntilTheServiceTranslatesThenHidesWithTheSentence)
{
    auto *state = mount();
    ASSERT_TRUE(state);
    // The future is kept and not awaited yet. No event loop runs before the next checks, so they
    // see the waiting state that selectAsync() has already set by the time it returns.
    auto selection = state->selectAsync(QStringLiteral("zebra crossing "));
    // Waiting: the source text with its progress circle, no entries.
    EXPECT_TRUE(state->data().translationPending());
    EXPECT_EQ(state->data().translatedSource(), QStringLiteral("zebra crossing "));
    EXPECT_TRUE(state->data().dbDictionaryEntries.isEmpty());
    EXPECT_TRUE(state->showTranslationStrip());
    ASSERT_TRUE(waitFor(selection));

    EXPECT_FALSE(state->data().translationPending());
    EXPECT_EQ(state->data().translationText(), QStringLiteral("گورخر"));
    EXPECT_TRUE(isShown("translationStrip"));
    EXPECT_TRUE(isShown("translationText"));
    EXPECT_FALSE(isShown("translationProgress"));
    EXPECT_FALSE(isShown("cannedMark")) << "the service's answer is not marked canned";
    EXPECT_FALSE(popupOpen("liteTooltip"));
    // Fatal on failure, because the next check reads the first request by index.
    ASSERT_EQ(translateRequests(), 1);
    EXPECT_EQ(server.requestsTo(kPath)[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("zebra crossing "));

    // The next sentence hides the strip; its record stays.
    state->setSentence(sentenceOf(QStringLiteral("Next one"), 4));
    QCoreApplication::processEvents();
    EXPECT_FALSE(state->showTranslationStrip());
    EXPECT_FALSE(isShown("translationStrip"));
    EXPECT_EQ(state->data().translationText(), QStringLiteral("گورخر"));
}

// The canned environment's translation shows as canned, and no service hears of it.
TEST_F(EnglishLookup, ACannedAnswerIsMarkedAsCanned)
{
    // Must come before mount(), which makes the view model with whatever translator the fixture
    // holds at that moment.
    translator = std::make_shared<TranslatorMock>(std::make_shared<JsonFileHelper>(QStringLiteral(VESK_BINARY_DIR "/bin")));
    auto *state = mount(QStringLiteral("See you today"));
    ASSERT_TRUE(state);
    auto selection = state->selectAsync(QStringLiteral("today "));
    EXPECT_TRUE(state->data().translationPending());
    EXPECT_FALSE(isShown("cannedMark")) << "nothing is marked before the answer";
    ASSERT_TRUE(waitFor(selection));
    EXPECT_EQ(state->data().translationText(), QStringLiteral("امروز"));
    EXPECT_TRUE(state->data().translationCanned());
    EXPECT_TRUE(waitUntil([&] { return isShown("cannedMark"); }, 5000));
    EXPECT_TRUE(isShown("translationText"));
    // The fake service is still running, so a count of 0 shows that the canned answer did not go
    // through it.
    EXPECT_EQ(translateRequests(), 0);
    QDir().mkpath(QStringLiteral(VESK_BINARY_DIR "/screenshots/lookup"));
    window->grabWindow().save(QStringLiteral(VESK_BINARY_DIR "/screenshots/lookup/canned_translation.png"));
}

TEST_F(EnglishLookup, EmptySelectionChangesNothing)
{
    PlayerEnglishSubtitleViewModel vm = makeViewModel();
    // A real hit first, so that there is a result which the empty selection could wrongly clear.
    ASSERT_TRUE(waitFor(vm.searchWordInLiteDb(QStringLiteral("run "))));
    const PlayerEnglishSubtitleData before = vm.value();
    // Attached after the first search, so it counts only what the empty selection publishes.
    QSignalSpy published(&vm, &ViewModelBase::stateDataChanged);
    ASSERT_TRUE(waitFor(vm.searchWordInLiteDb(QString())));
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(vm.value(), before);
    EXPECT_EQ(translateRequests(), 0);
}

// Starts a slow look-up, lets a newer one finish, then lets the slow answer arrive. With "quick "
// second, the translation must still be "تند" and not "کند"; with "run " second, the offline hit
// must stay with no translation at all.
TEST_F(EnglishLookup, ALateAnswerNeverOverwritesANewerSelection)
{
    answers.insert(QStringLiteral("slow "), R"([[["کند"]]])");
    answers.insert(QStringLiteral("quick "), R"([[["تند"]]])");
    struct Case { const char *name; QString second; QString translation; QString source; };
    const Case cases[] = {
        {"a newer miss keeps its own translation", QStringLiteral("quick "), QStringLiteral("تند"), QStringLiteral("quick ")},
        {"a newer hit keeps the strip hidden", QStringLiteral("run "), QString(), QString()},
    };
    for (const Case &c : cases) {
        PlayerEnglishSubtitleViewModel vm = makeViewModel();
        auto first = vm.searchWordInLiteDb(QStringLiteral("slow "));
        ASSERT_TRUE(waitFor(vm.searchWordInLiteDb(c.second))) << c.name;
        // Waiting for the older look-up as well is what gives its late answer the chance to do
        // harm before the checks.
        ASSERT_TRUE(waitFor(first)) << c.name;
        EXPECT_EQ(vm.value().translationText(), c.translation) << c.name;
        EXPECT_EQ(vm.value().translatedSource(), c.source) << c.name;
        EXPECT_EQ(vm.value().dbDictionaryEntries.isEmpty(), c.second != QStringLiteral("run ")) << c.name;
    }
}

TEST_F(EnglishLookup, AFailedTranslationEndsTheWaitAndSaysSo)
{
    auto *state = mount();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitFor(state->selectAsync(QStringLiteral("broken "))));
    const PlayerEnglishSubtitleData d = state->data();
    EXPECT_EQ(d.translatedSource(), QStringLiteral("broken "));
    // Only the start of the message is compared; the 500 is the status that the fake service gives
    // for "broken ".
    EXPECT_TRUE(d.translationError.startsWith(QStringLiteral("Error 500: "))) << d.translationError.toStdString();
    EXPECT_TRUE(isShown("translationError"));
    EXPECT_FALSE(isShown("translationProgress")) << "the progress circle ends";

    // The next selection clears the failure.
    ASSERT_TRUE(waitFor(state->selectAsync(QStringLiteral("zebra "))));
    EXPECT_TRUE(state->data().translationError.isEmpty());
    EXPECT_FALSE(isShown("translationError"));
}

TEST_F(EnglishLookup, DetailsReplaceThePagesByTheServersEntry)
{
    auto *state = mount();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitFor(state->selectAsync(QStringLiteral("run "))));
    ASSERT_TRUE(waitUntil([&] { return popupOpen("liteTooltip"); }, 5000));

    // The pages are cleared and the search flag is raised before this returns, so both can be
    // checked without waiting for the server.
    state->showDetails(12);
    EXPECT_TRUE(state->data().dbDictionaryEntries.isEmpty());
    EXPECT_TRUE(state->data().searchingInRemoteDictionary);
    ASSERT_TRUE(waitUntil([&] { return popupOpen("entryTooltip"); }, 10000));
    EXPECT_FALSE(popupOpen("liteTooltip"));
    EXPECT_FALSE(state->data().searchingInRemoteDictionary);
    // Fatal on failure, because the next line reads through the optional.
    ASSERT_TRUE(state->data().searchedDictionaryEntry.has_value());
    EXPECT_EQ(state->data().searchedDictionaryEntry->text, QStringLiteral("run"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/dictionary/entry"))[0].query.queryItemValue("id"), QStringLiteral("12"));

    // A failing server: the circle ends and no entry popup opens again.
    SnackBarRecorder snackBars;
    // From here on the same path fails. The entry fetched above is still held at this point, so
    // the later check also proves that a failed request does not leave the old entry behind.
    server.on("GET", QStringLiteral("/api/dictionary/entry"), [](const FakeRequest &) { return FakeReply::withStatus(500); });
    state->lookup()->getDictionaryEntry(12);
    ASSERT_TRUE(waitUntil([&] { return !state->data().searchingInRemoteDictionary; }, 10000));
    EXPECT_FALSE(state->data().searchedDictionaryEntry.has_value());
    EXPECT_EQ(snackBars.shown.size(), 1);
}

TEST_F(EnglishLookup, SavingAsksFirstAndStoresOnce)
{
    auto *state = mount();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitFor(state->selectAsync(QStringLiteral("run "))));
    const QVariant entry = state->data().dbDictionaryEntriesVariant()[0];
    AnsweringPresenter dialogs;

    // Leitner: cancelling adds nothing, confirming adds the word once, in box 1.
    dialogs.confirm = false;
    // A function declared in QML is called by name, and its argument has to be passed as a
    // QVariant.
    QMetaObject::invokeMethod(widget.get(), "askAddToLeitner", Q_ARG(QVariant, entry));
    ASSERT_TRUE(waitUntil([&] { return dialogs.shown == 1; }));
    // The dialog is counted before its cancel runs, and a cancel leaves nothing to wait for. These
    // rounds let the answer run, so that a word added by mistake would show in the next check.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(leitnerBox->length(), 0);
    dialogs.confirm = true;
    QMetaObject::invokeMethod(widget.get(), "askAddToLeitner", Q_ARG(QVariant, entry));
    ASSERT_TRUE(waitUntil([&] { return leitnerBox->length() == 1; }));
    const auto words = leitnerRepository->getLeitnerWords();
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0]->entryId, 12);
    EXPECT_EQ(words[0]->entryTitle, QStringLiteral("run"));
    EXPECT_EQ(words[0]->step, 1);
    EXPECT_EQ(dialogs.titles.value(0), Strings::get("are_you_sure"));

    // Categories: the ticked ones only, and none when none is ticked.
    awaitFuture(leitnerRepository->addSavedWordCategory(QStringLiteral("films")));
    awaitFuture(leitnerRepository->addSavedWordCategory(QStringLiteral("songs")));
    const QVariantList choices = state->lookup()->savedWordCategories();
    ASSERT_EQ(choices.size(), 2);
    // The key is read from the list and not assumed. The second choice is "songs", the category
    // added second, and the stored categories are checked in the same order below.
    const int songs = choices[1].toMap().value("key").toInt();
    struct Case { const char *name; QList<int> ticked; int inFilms; int inSongs; };
    // The order matters, because both cases use the same store: the first must leave both
    // categories empty for the second to count from 0.
    const Case cases[] = {{"nothing ticked", {}, 0, 0}, {"the second ticked", {songs}, 0, 1}};
    for (const Case &c : cases) {
        dialogs.tick = [&](QObject *form) {
            QVariantMap checked;
            for (int key : c.ticked)
                checked.insert(QString::number(key), true);
            form->setProperty("checked", checked);
        };
        // The count carries on from the two Leitner dialogs, so the first case waits for 3 and the
        // second for 4.
        const int before = dialogs.shown;
        QMetaObject::invokeMethod(widget.get(), "askSaveToCategory", Q_ARG(QVariant, entry));
        ASSERT_TRUE(waitUntil([&] { return dialogs.shown == before + 1; })) << c.name;
        // Nothing signals that saving is done, and the first case should store nothing, so the
        // loop gives the answer a bounded time to take effect: 30 rounds of up to about 5 ms.
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto stored = leitnerRepository->getSavedWordCategories();
        ASSERT_EQ(stored.size(), 2) << c.name;
        EXPECT_EQ(stored[0]->words.size(), c.inFilms) << c.name;
        EXPECT_EQ(stored[1]->words.size(), c.inSongs) << c.name;
    }
}

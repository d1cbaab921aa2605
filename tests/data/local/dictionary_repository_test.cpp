/*
 * Tests the import of the dictionary asset, from an encrypted zip of JSON through the repository
 * into the entries box, and the searches over the result. A typical test builds zip bytes, writes
 * them as an asset file, points a copy of the settings at it and awaits initLiteDb. It then checks
 * the result code, the messages the recorder caught and what the box holds. Tests that rely on the
 * word index await indexReady first, and a reopen shows what really reached the file.
 */
#include "data/local/lite_db_zip_fixture.h"
#include "data/local/local_store_fixture.h"
#include "core/config/local_db_defaults.h"
#include "data/repository/dictionary_repository_impl.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

class DictionaryRepositoryTest : public LocalStoreFixture
{
protected:
    // A repository whose asset is the given zip bytes.
    std::unique_ptr<DictionaryRepositoryImpl> repositoryWith(const QByteArray &zip)
    {
        // Working on a copy leaves the fixture's settings alone. Just the asset path differs, so
        // zips made by aesZipOf still match the repository's password.
        LocalDbSettings s = settings;
        s.dictionaryAssetPath = dir.filePath("asset.ttf");
        QFile f(s.dictionaryAssetPath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
        // Closing flushes the bytes to the file before a repository reads it.
        f.close();
        return std::make_unique<DictionaryRepositoryImpl>(nullptr, entries, s);
    }
    QByteArray password() const { return getLiteDbPassword(settings).toUtf8(); }
    QByteArray aesZipOf(const QByteArray &json) const { return lite_db_fixture::aesZip(json, password()); }

    SnackBarRecorder snackBars;
};

TEST_F(DictionaryRepositoryTest, ImportOutcomes)
{
    // Id 1 appears twice, so three entries in the list leave two in the box. The entry with id 2
    // fills fields that are stored and fields that are not, for the checks after the reopen.
    const QByteArray good = R"([{"i":2,"t":"b","ps":"bee","s":"short","d":[{"i":7,"t":"gloss","ot":"noun","ps":1,
        "e":[{"i":1,"t":"ex","tt":"tr"}]}],"st":[{"i":3,"t":"b","ei":2}]},
        {"i":1,"t":"first"},{"i":1,"t":"later"}])";
    struct Case { const char *name; QByteArray zip; bool ok; int stored; };
    // The cases share one box. The six before the last leave it empty, so the final count of 2
    // comes from the last import alone. In the part of speech case the valid first entry is kept
    // out as well: one rejected value fails the whole list.
    const Case cases[] = {
        {"empty list", aesZipOf("[]"), true, 0},
        {"null", aesZipOf("null"), true, 0},
        {"not a list", aesZipOf(R"({"i":1,"t":"a"})"), false, 0},
        {"bad part of speech stores nothing", aesZipOf(R"([{"i":1,"t":"a"},{"i":2,"t":"b","d":[{"i":1,"t":"x","ps":77}]}])"), false, 0},
        {"wrong password", lite_db_fixture::aesZip("[]", "not the password"), false, 0},
        {"broken zip", aesZipOf(good).left(60), false, 0},
        {"entries with a duplicate id", aesZipOf(good), true, 2},
    };
    for (const auto &c : cases) {
        // Messages of the previous case would otherwise count towards this one.
        snackBars.shown.clear();
        auto repo = repositoryWith(c.zip);
        QList<int> progress;
        QObject::connect(repo.get(), &DictionaryRepositoryImpl::liteDbProgress, [&](int p) { progress << p; });
        const Result<Empty> r = awaitFuture(repo->initLiteDb());
        // Lets events still queued for this thread arrive before the recorded messages and
        // progress are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(r.isSuccess, c.ok) << c.name;
        EXPECT_EQ(r.code, c.ok ? 200 : 601) << c.name;
        EXPECT_EQ(entriesBox->length(), c.stored) << c.name;
        if (c.ok) {
            EXPECT_TRUE(snackBars.shown.isEmpty()) << c.name;
            EXPECT_FALSE(progress.isEmpty()) << c.name;
            // Calling last() on an empty list is not allowed, so an empty one compares -1 with 100
            // and fails the check instead.
            EXPECT_EQ(progress.isEmpty() ? -1 : progress.last(), 100) << c.name;
        } else {
            ASSERT_EQ(snackBars.shown.size(), 1) << c.name;
            EXPECT_EQ(snackBars.shown[0].message, QStringLiteral("error")) << c.name;
        }
    }

    // The later duplicate won, and a reopen keeps only the stored fields.
    reopen();
    ASSERT_EQ(entriesBox->length(), 2);
    EXPECT_EQ(entries->get(1)->text, QStringLiteral("later"));
    const auto b = entries->get(2);
    ASSERT_TRUE(b);
    // The JSON gave values for these under ps, s, e and ei, and they are gone after the reopen,
    // while ot lives on as the secondary text.
    EXPECT_FALSE(b->pronunciationUs.has_value());
    EXPECT_FALSE(b->shortDefinition.has_value());
    ASSERT_EQ(b->definitions.size(), 1);
    EXPECT_EQ(b->definitions[0].secondaryText, QStringLiteral("noun"));
    EXPECT_FALSE(b->definitions[0].partOfSpeech.has_value());
    EXPECT_TRUE(b->definitions[0].examples.isEmpty());
    ASSERT_EQ(b->steams.size(), 1);
    EXPECT_FALSE(b->steams[0].entryId.has_value());
}

// An entry id past 32 bits (as the records hold ids) imports under its own key,
// with its word forms found by the searches; it does not fail the import.
TEST_F(DictionaryRepositoryTest, AnIdPast32BitsImportsUnderItsOwnKey)
{
    // 3000000000 is above the signed 32-bit limit of 2147483647 but below the largest box key,
    // 4294967295, so it can serve as its own key.
    const QByteArray json = R"([{"i":1,"t":"walk","st":[{"i":1,"t":"walk","ei":1}]},
        {"i":3000000000,"t":"run","d":[{"i":3000000001,"t":"go fast","e":[{"i":3000000002,"t":"Run!","tt":"x"}]}],
         "st":[{"i":3000000003,"t":"ran","ei":3000000000}]}])";
    auto repo = repositoryWith(aesZipOf(json));
    const Result<Empty> r = awaitFuture(repo->initLiteDb());
    ASSERT_TRUE(r.isSuccess);
    ASSERT_EQ(entriesBox->length(), 2);
    awaitFuture(entries->indexReady());
    const QList<DictionaryEntry> found = awaitFuture(entries->searchWord(QStringLiteral("ran")));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, 3000000000LL);
    // One form is expected although the headword run also starts with r: the search looks at word
    // forms, and walk does not match.
    const QList<DictionarySteam> forms = awaitFuture(entries->searchSteam(QStringLiteral("r")));
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0].entryId, 3000000000LL);

    // The checks above saw the entry as imported; from here on the wide ids must also survive
    // being written and read back.
    reopen();
    const auto run = entries->get(3000000000LL);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text, QStringLiteral("run"));
    ASSERT_EQ(run->definitions.size(), 1);
    EXPECT_EQ(run->definitions[0].id, 3000000001LL);
    ASSERT_EQ(run->steams.size(), 1);
    EXPECT_EQ(run->steams[0].id, 3000000003LL);
    EXPECT_EQ(entries->walkSearchWord(QStringLiteral("ran")).size(), 1) << "the walk finds it too";
}

// An id the records hold but a box key does not (past 0xFFFFFFFF, or below 0) leaves that entry
// out; the others import and are found.
TEST_F(DictionaryRepositoryTest, AnEntryWhoseIdNoBoxKeyHoldsIsLeftOutAlone)
{
    // The ids 4294967296 and -5 lie just outside and below the key range, and 4294967295 is its
    // upper end. Cut to 32 bits, the first would become 0 and the second 4294967291, so they must
    // be dropped and not narrowed.
    const QByteArray json = R"([{"i":1,"t":"walk","st":[{"i":1,"t":"walk","ei":1}]},
        {"i":4294967296,"t":"run","st":[{"i":2,"t":"ran","ei":4294967296}]},
        {"i":-5,"t":"jump","st":[{"i":3,"t":"jumped","ei":-5}]},
        {"i":4294967295,"t":"swim","st":[{"i":4,"t":"swam","ei":4294967295}]}])";
    auto repo = repositoryWith(aesZipOf(json));
    const Result<Empty> r = awaitFuture(repo->initLiteDb());
    ASSERT_TRUE(r.isSuccess);
    EXPECT_EQ(entriesBox->length(), 2);
    awaitFuture(entries->indexReady());
    // The forms of the dropped entries must be missing from the index too, not just from the box.
    for (const char *form : {"ran", "jumped"})
        EXPECT_TRUE(awaitFuture(entries->searchWord(QString::fromLatin1(form))).isEmpty()) << form;
    const QList<DictionaryEntry> swam = awaitFuture(entries->searchWord(QStringLiteral("swam")));
    ASSERT_EQ(swam.size(), 1);
    EXPECT_EQ(swam[0].id, 4294967295LL);
    ASSERT_EQ(awaitFuture(entries->searchWord(QStringLiteral("walk"))).size(), 1);
}

TEST_F(DictionaryRepositoryTest, MissingAssetFailsAndEmptyBoxAsksForImport)
{
    LocalDbSettings s = settings;
    s.dictionaryAssetPath = dir.filePath("missing.ttf");
    DictionaryRepositoryImpl repo(nullptr, entries, s);
    // The count is 0 before the import and must still be 0 after the failed one.
    EXPECT_EQ(repo.liteDbEntryCount(), 0);
    const Result<Empty> r = awaitFuture(repo.initLiteDb());
    EXPECT_EQ(r.code, 601);
    ASSERT_EQ(snackBars.shown.size(), 1);
    EXPECT_EQ(snackBars.shown[0].message, QStringLiteral("error"));
    EXPECT_EQ(repo.liteDbEntryCount(), 0);
}

// What the console log (stderr) received while `body` ran.
template <class F>
QString consoleOf(F body)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    // Text buffered before the switch belongs to the real stderr and must not land in the file.
    std::fflush(stderr);
    // The redirection works on the descriptor, which the whole process shares, so output from
    // worker threads is caught as well. The duplicate keeps the original stderr for putting back.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    body();
    // Pushes out what the body wrote while the descriptor still leads to the file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // A second handle opened by name reads from the start, whereas the first one shares its
    // position with the redirected output.
    QFile written(file.fileName());
    written.open(QIODevice::ReadOnly);
    return QString::fromUtf8(written.readAll());
}

// The import reads the asset on a worker thread; its error still reaches the log by its reason.
TEST_F(DictionaryRepositoryTest, AFailedImportLogsItsReason)
{
    // No zip means the asset file does not exist; the reason is a piece of text that the log has
    // to contain.
    struct Case { const char *name; std::optional<QByteArray> zip; const char *reason; };
    const Case cases[] = {
        {"missing asset", std::nullopt, "cannot open the dictionary asset"},
        {"damaged asset", aesZipOf(R"([{"i":1,"t":"a"}])").left(60), "dictionary archive"},
        {"wrong password", lite_db_fixture::aesZip("[]", "not the password"), "the dictionary file"},
        {"malformed entries", aesZipOf(R"([{"i":1,"t":)"), "Malformed dictionary JSON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DictionaryRepositoryImpl> repo;
        if (c.zip) {
            repo = repositoryWith(*c.zip);
        } else {
            LocalDbSettings s = settings;
            s.dictionaryAssetPath = dir.filePath("missing.ttf");
            repo = std::make_unique<DictionaryRepositoryImpl>(nullptr, entries, s);
        }
        Result<Empty> r;
        // The import is awaited inside the body, so its log lines are written before stderr is
        // restored.
        const QString console = consoleOf([&] { r = awaitFuture(repo->initLiteDb()); });
        EXPECT_EQ(r.code, 601);
        EXPECT_TRUE(console.contains(QLatin1String(c.reason))) << console.toStdString();
        // This is the text a bare std::exception gives for itself; seeing it would mean the
        // specific reason was lost between the threads.
        EXPECT_FALSE(console.contains(QLatin1String("std::exception"))) << console.toStdString();
    }
}

TEST_F(DictionaryRepositoryTest, FailedWriteFailsTheImportAndTheNextImportStoresAll)
{
    reopenOnFaultyDisk();
    // The form alpha differs from the headword a, so finding it later proves that the forms were
    // indexed. The disk is marked full after this, once the box is open.
    auto repo = repositoryWith(aesZipOf(R"([{"i":1,"t":"a","st":[{"i":1,"t":"alpha"}]},{"i":2,"t":"b"}])"));
    *diskFull = true;
    const Result<Empty> failed = awaitFuture(repo->initLiteDb());
    EXPECT_FALSE(failed.isSuccess);
    EXPECT_EQ(failed.code, 601);
    ASSERT_EQ(snackBars.shown.size(), 1);
    EXPECT_EQ(snackBars.shown[0].message, QStringLiteral("error"));
    // Memory does not keep what the file refused, and the searches agree.
    EXPECT_EQ(entriesBox->length(), 0);
    EXPECT_EQ(repo->liteDbEntryCount(), 0);
    awaitFuture(entries->indexReady());
    EXPECT_TRUE(awaitFuture(repo->findWord("alpha")).isEmpty());

    *diskFull = false;
    snackBars.shown.clear();
    // The same repository imports again, so a failed import must leave nothing behind that blocks
    // the next one.
    const Result<Empty> stored = awaitFuture(repo->initLiteDb());
    EXPECT_TRUE(stored.isSuccess);
    EXPECT_TRUE(snackBars.shown.isEmpty());
    awaitFuture(entries->indexReady());
    EXPECT_TRUE(entries->isIndexed());
    EXPECT_EQ(awaitFuture(repo->findWord("alpha")).size(), 1);
    reopen();
    EXPECT_EQ(entriesBox->length(), 2);
}

TEST_F(DictionaryRepositoryTest, WholeGeneratedAssetImportsAndIndexedSearchesEqualTheWalk)
{
    LocalDbSettings s = settings;
    s.dictionaryAssetPath = QStringLiteral(VESK_BINARY_DIR "/bin/" VESK_DICTIONARY_ASSET_DEFAULT);
    // Stops early with a clear message, as the rest of the test means nothing without the built
    // asset.
    ASSERT_TRUE(QFile::exists(s.dictionaryAssetPath)) << "the build makes the dictionary asset";
    DictionaryRepositoryImpl repo(nullptr, entries, s);
    QElapsedTimer timer;
    timer.start();
    const Result<Empty> r = awaitFuture(repo.initLiteDb(), 120000);
    std::printf("import %lld ms\n", timer.elapsed());
    ASSERT_TRUE(r.isSuccess);
    EXPECT_GT(entriesBox->length(), 140000);
    EXPECT_GT(repo.liteDbEntryCount(), 0);
    awaitFuture(entries->indexReady(), 60000);
    ASSERT_TRUE(entries->isIndexed());

    // Covers empty text, capitals, punctuation at the ends, a space and a hyphen inside, and a
    // word meant to miss. The loop below adds samples from the data itself.
    QStringList words{"", "a", "Run", "run,", "\u00BBgo\u00AB", "New York", "zzzz", "x-ray"};
    // The fixed seed gives the same draws on each run over the same asset, so a failure can be
    // repeated.
    QRandomGenerator rng(8);
    const auto keys = entriesBox->keys();
    for (int i = 0; i < 8; ++i) {
        const auto e = entriesBox->get(keys[rng.bounded(keys.size())]);
        // An entry without forms has nothing to draw from, so it is passed over and adds no words.
        if (!e->steams.isEmpty())
            words << e->steams[rng.bounded(e->steams.size())].text << e->text.left(2);
    }
    auto ids = [](const auto &list) {
        QList<int> out;
        for (const auto &x : list)
            out << x.id;
        return out;
    };
    for (const auto &w : words) {
        // The walk goes through the entries without the index and serves as the reference;
        // comparing id lists checks the order of the results as well as their content.
        EXPECT_EQ(ids(awaitFuture(repo.findWord(w))), ids(entries->walkSearchWord(w))) << w.toStdString();
        EXPECT_EQ(ids(awaitFuture(repo.searchSteam(w))), ids(entries->walkSearchSteam(w))) << w.toStdString();
    }
    // Two empty lists would also be equal above, so at least one search must really find
    // something.
    EXPECT_FALSE(awaitFuture(repo.findWord("run")).isEmpty());
}

} // namespace

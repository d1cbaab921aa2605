/*
 * Tests the table of dictionary entries over its box: writes, word and prefix searches, and the
 * index that is rebuilt after writes. Searches return futures, which the fixture's helpers await
 * and reduce to ids or texts for comparison. Dropping the index and building it anew happens apart
 * from the write's own future, so tests await indexReady before they check isIndexed. The later
 * tests control the timing by hand, with a promise for a box still opening and a gate that holds
 * up a disk write.
 */
#include "data/local/local_store_fixture.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Builds an entry whose forms are numbered from a hundred times its id: entry 2 gets the headword
// head2 and the form ids 200, 201 and so on. The headword is not among the forms, so a search for
// it finds nothing.
DictionaryEntry entry(int id, QStringList forms)
{
    DictionaryEntry e(id, QStringLiteral("head%1").arg(id));
    int sid = id * 100;
    for (const auto &f : forms)
        e.steams.append(DictionarySteam(sid++, f));
    return e;
}

class EntriesDbServiceTest : public LocalStoreFixture
{
protected:
    // Stores 44 entries under their own ids. Entry 2 differs from entry 1 in case, entry 3 has no
    // forms, and the ab and ac groups are large enough to reach the search limits.
    void fill()
    {
        QList<std::pair<qint64, std::shared_ptr<DictionaryEntry>>> all;
        auto add = [&](DictionaryEntry e) { all.append({e.id, std::make_shared<DictionaryEntry>(std::move(e))}); };
        add(entry(1, {"run", "runs", "ran"}));
        add(entry(2, {"Run"}));
        add(entry(3, {}));
        add(entry(4, {"word"}));
        for (int i = 0; i < 15; ++i) // two forms each: the form limit of 20 ends the list
            add(entry(10 + i, {QStringLiteral("ab%1").arg(i), QStringLiteral("abx%1").arg(i)}));
        for (int i = 0; i < 25; ++i) // one form each: the entry limit of 20 ends the list
            add(entry(100 + i, {QStringLiteral("ac%1").arg(i)}));
        // Returns after the write is done; the index may still be under construction, so callers
        // that need it wait for indexReady.
        awaitFuture(entries->insertOrUpdateListAsync(all));
    }

    static QList<int> ids(const QList<DictionaryEntry> &list)
    {
        QList<int> out;
        for (const auto &e : list)
            out << e.id;
        return out;
    }
    static QStringList texts(const QList<DictionarySteam> &list)
    {
        QStringList out;
        for (const auto &s : list)
            out << s.text;
        return out;
    }
    // These overloads await the search and pass the list on to the plain versions, so a test can
    // wrap a search call directly.
    static QList<int> ids(QFuture<QList<DictionaryEntry>> search) { return ids(awaitFuture(search)); }
    static QStringList texts(QFuture<QList<DictionarySteam>> search) { return texts(awaitFuture(search)); }
};

TEST_F(EntriesDbServiceTest, SearchesAnswerTheTableBothWalkedAndIndexed)
{
    fill();
    struct WordRow { const char *name; QString word; QList<int> expected; };
    // Word search cleans punctuation off the word and ignores case, so "run," finds entries 1 and
    // 2. An empty word finds nothing here, unlike an empty prefix.
    const WordRow words[] = {
        {"lower finds both cases", "run", {1, 2}},
        {"upper finds both cases", "Run", {1, 2}},
        {"trailing comma", "run,", {1, 2}},
        {"guillemets", QStringLiteral("\u00BBran\u00AB"), {1}},
        {"line break before the end stops the cleaning", "run\n", {}},
        {"entry without forms is never found", "head3", {}},
        {"empty word", "", {}},
        {"miss", "nothing", {}},
    };
    // Ten entries with two forms make the 20 forms at which the list must end, although fifteen
    // entries match.
    QStringList ab20;
    for (int i = 0; i < 10; ++i)
        ab20 << QStringLiteral("ab%1").arg(i) << QStringLiteral("abx%1").arg(i);
    QStringList ac20;
    for (int i = 0; i < 20; ++i)
        ac20 << QStringLiteral("ac%1").arg(i);
    struct SteamRow { const char *name; QString word; QStringList expected; };
    // With an empty prefix the first four entries give five forms, which leaves room for 15 of the
    // ab forms. The last of those is ab7, so the limit can cut between two forms of one entry.
    const SteamRow steams[] = {
        {"case-sensitive prefix", "Run", {"Run"}},
        {"lower prefix", "ru", {"run", "runs"}},
        {"cleaned prefix", "ra.", {"ran"}},
        {"empty prefix takes the first entries' forms", "",
         QStringList{"run", "runs", "ran", "Run", "word"} + ab20.mid(0, 15)},
        {"form limit", "ab", ab20},
        {"entry limit", "ac", ac20},
        {"miss", "zz", {}},
    };

    // Indexed from the entries as written; from the entries kept encoded by a box just reopened;
    // and from a mix of both, after a write and a read.
    for (const char *stage : {"written", "reopened", "written over after reopening"}) {
        SCOPED_TRACE(stage);
        if (std::string(stage) == "reopened") {
            reopen();
        } else if (std::string(stage) != "written") {
            // Reading entry 1 decodes it, and writing entry 4 with the same content forces a new
            // index without changing any expected answer.
            ASSERT_TRUE(entries->get(1));
            awaitFuture(entries->insertOrUpdateAsync(4, entry(4, {"word"})));
        }
        awaitFuture(entries->indexReady());
        ASSERT_TRUE(entries->isIndexed());
        for (const auto &row : words)
            EXPECT_EQ(ids(entries->searchWord(row.word)), row.expected) << row.name;
        for (const auto &row : steams)
            EXPECT_EQ(texts(entries->searchSteam(row.word)), row.expected) << row.name;
        if (std::string(stage) == "reopened")
            continue; // walking decodes every entry: the next stage's index is to meet a mix
        for (const auto &row : words)
            EXPECT_EQ(ids(entries->walkSearchWord(row.word)), row.expected) << row.name << " (walk)";
        for (const auto &row : steams)
            EXPECT_EQ(texts(entries->walkSearchSteam(row.word)), row.expected) << row.name << " (walk)";
    }

    // Each form is marked with the entry that holds it.
    const auto marked = awaitFuture(entries->searchSteam("ran"));
    // A size other than 1 ends the test here, before the element is read.
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].entryId, 1);
    EXPECT_EQ(marked[0].entryText, QStringLiteral("head1"));
}

TEST_F(EntriesDbServiceTest, TableOperationsAndTheIndexFollowWrites)
{
    awaitFuture(entries->insertOrUpdateAsync(std::nullopt, entry(5, {"alpha"})));
    awaitFuture(entries->insertAsync(entry(6, {"beta"})));
    // Without a given key the box hands out 0 and 1 itself; the entry ids 5 and 6 play no part.
    EXPECT_EQ(entriesBox->keys(), (QList<KestoKey>{0, 1}));
    // Key 1 held entry 6 with the form beta, so this replaces it and beta must vanish from the
    // searches.
    awaitFuture(entries->insertOrUpdateAsync(1, entry(7, {"gamma"})));
    EXPECT_EQ(entries->get(1)->id, 7);
    // A missing key gives a null pointer, not an error.
    EXPECT_EQ(entries->get(9), nullptr);

    awaitFuture(entries->indexReady());
    EXPECT_EQ(ids(entries->searchWord("gamma")).size(), 1);
    EXPECT_TRUE(ids(entries->searchWord("beta")).isEmpty());
    awaitFuture(entries->removeAsync(0));
    // Answers stay right while the index is rebuilt and after.
    EXPECT_TRUE(ids(entries->searchWord("alpha")).isEmpty());
    awaitFuture(entries->indexReady());
    EXPECT_TRUE(ids(entries->searchWord("alpha")).isEmpty());
    EXPECT_EQ(entries->getAll().size(), 1);

    // After the removal one entry is left, entry 7 under key 1, and the file must agree with that.
    reopen();
    ASSERT_EQ(entries->getAll().size(), 1);
    EXPECT_EQ(entries->get(1)->text, QStringLiteral("head7"));
    awaitFuture(entries->indexReady());
    EXPECT_EQ(texts(entries->searchSteam("gam")).size(), 1);
}

TEST_F(EntriesDbServiceTest, CallersContinuationOnAWriteLeavesTheIndexToFollow)
{
    // A future keeps one continuation: the caller's on a write must not displace the table's own.
    using Write = std::function<QFuture<void>()>;
    auto one = [](int id, const char *form) { return entry(id, {QString::fromLatin1(form)}); };
    struct Row { const char *name; Write write; QString word; QList<int> expected; };
    // The rows build on one another and must stay in this order: the first add takes key 0, the
    // third row overwrites that key so that "one" is gone, and the last removes key 7, which the
    // fourth wrote.
    const Row rows[] = {
        {"add", [&] { return entries->insertAsync(one(1, "one")); }, "one", {1}},
        {"add without a key", [&] { return entries->insertOrUpdateAsync(std::nullopt, one(2, "two")); }, "two", {2}},
        {"put under a key", [&] { return entries->insertOrUpdateAsync(0, one(3, "three")); }, "one", {}},
        {"list", [&] { return entries->insertOrUpdateListAsync({{7, std::make_shared<DictionaryEntry>(one(7, "seven"))}}); },
         "seven", {7}},
        {"remove", [&] { return entries->removeAsync(7); }, "seven", {}},
    };
    for (const auto &row : rows) {
        bool continued = false;
        // Attaches the caller's continuation to the write's future, the very case in which the
        // index could miss the write.
        awaitFuture(row.write().then(QtFuture::Launch::Sync, [&] { continued = true; }));
        EXPECT_TRUE(continued) << row.name;
        QFuture<void> ready = entries->indexReady();
        QElapsedTimer t;
        t.start();
        // Waits in a loop of its own, at most 30 seconds, so that an index that never comes is
        // reported with the row's name. Handling events lets work queued for this thread proceed.
        while (!ready.isFinished() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(ready.isFinished()) << row.name << ": the index never followed the write";
        EXPECT_TRUE(entries->isIndexed()) << row.name;
        EXPECT_EQ(ids(entries->searchWord(row.word)), row.expected) << row.name;
    }
}

TEST_F(EntriesDbServiceTest, ClosedBoxRaises)
{
    awaitFuture(entriesBox->close());
    // The check covers an error thrown by the call itself as well as one delivered through the
    // future.
    EXPECT_ANY_THROW(entries->searchWord("run").waitForFinished());
    EXPECT_ANY_THROW(entries->searchSteam("run").waitForFinished());
}

// A table made while its box is still being opened (the program's window does not wait for the
// dictionary's box): its searches wait for the box and its index, every other call is refused until
// the box is open, then it answers as any table; an opening that fails is the error of its every call.
TEST_F(EntriesDbServiceTest, TableOverABoxStillOpeningWaitsForIt)
{
    fill();
    const qsizetype stored = entriesBox->length();
    // The promise stands for the opening of the box, so the test decides when the opening ends and
    // how.
    auto opening = std::make_shared<QPromise<std::shared_ptr<Box<DictionaryEntry>>>>();
    opening->start();
    auto table = std::make_shared<EntriesDbServiceImpl>(opening->future());
    QFuture<void> opened = table->opened();
    QFuture<void> indexed = table->indexReady();
    // Gives a wrongly early completion the chance to happen before the checks that nothing has
    // finished.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened.isFinished());
    EXPECT_FALSE(indexed.isFinished());
    const QFuture<QList<DictionaryEntry>> early = table->searchWord("run");
    const QFuture<QList<DictionarySteam>> earlySteams = table->searchSteam("ru");
    // These calls must throw on the spot and not through a future, which is why nothing is
    // awaited. Even writing an empty list is refused.
    const std::function<void()> calls[] = {
        [&] { table->length(); },                   [&] { table->get(1); },
        [&] { table->getAll(); },                   [&] { table->insertAsync(entry(7, {"x"})); },
        [&] { table->insertOrUpdateListAsync({}); }, [&] { table->removeAsync(1); },
    };
    for (const auto &call : calls)
        EXPECT_THROW(call(), KestoError);
    EXPECT_EQ(entriesBox->length(), stored) << "nothing was written while the box was opening";
    EXPECT_FALSE(early.isFinished());
    EXPECT_FALSE(earlySteams.isFinished());

    // The table receives the fixture's box, which fill() has already filled, so the searches made
    // earlier have entries to find.
    opening->addResult(entriesBox);
    opening->finish();
    awaitFuture(opened);
    awaitFuture(table->opened()); // asked again once open
    awaitFuture(indexed);
    EXPECT_TRUE(table->isIndexed());
    // The futures handed out before the opening deliver the same answer as a search made now.
    EXPECT_EQ(ids(early), (QList<int>{1, 2}));
    EXPECT_EQ(texts(earlySteams), (QStringList{"run", "runs"}));
    EXPECT_EQ(ids(table->searchWord("run")), (QList<int>{1, 2}));
    EXPECT_EQ(table->length(), stored);
    awaitFuture(table->insertAsync(entry(8, {"late"})));
    awaitFuture(table->indexReady());
    EXPECT_EQ(ids(table->searchWord("late")).size(), 1);

    auto failing = std::make_shared<QPromise<std::shared_ptr<Box<DictionaryEntry>>>>();
    failing->start();
    auto broken = std::make_shared<EntriesDbServiceImpl>(failing->future());
    QFuture<void> brokenOpened = broken->opened();
    QFuture<void> brokenIndexed = broken->indexReady();
    QFuture<QList<DictionaryEntry>> brokenEarly = broken->searchWord("run");
    // The exception set here has to reach the callers with its message and kind unchanged.
    failing->setException(std::make_exception_ptr(KestoError(QStringLiteral("the disk is gone"), KestoError::Kind::Io)));
    failing->finish();
    awaitFuture(brokenIndexed); // released, with no index to come
    EXPECT_FALSE(broken->isIndexed());
    // Checks a future taken before the failure and one asked for after it; both must carry the
    // error.
    for (QFuture<void> f : {brokenOpened, broken->opened()}) {
        try {
            awaitFuture(f);
            ADD_FAILURE() << "the failed opening finished the table's opening";
        } catch (const KestoError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("the disk is gone"));
        }
    }
    // The same holds for a search that was already waiting and for one made after the failure.
    // waitForFinished rethrows the stored error.
    for (QFuture<QList<DictionaryEntry>> search : {brokenEarly, broken->searchWord("run")}) {
        try {
            search.waitForFinished();
            ADD_FAILURE() << "a search over a box that failed to open answered";
        } catch (const KestoError &e) {
            EXPECT_EQ(e.kind(), KestoError::Kind::Io);
        }
    }
}

// A search made while the index is not ready (here: a write to a stalled disk has dropped it) does
// not walk the entries on the calling thread: it answers once the index is back, on the thread that
// built it, with what a search after the index answers.
TEST_F(EntriesDbServiceTest, ASearchBeforeTheIndexWaitsForItOffTheCallingThread)
{
    // Filling comes before the hook is installed; with the hook in place a write to the entries
    // file would wait at a gate that is still closed.
    fill();
    // The mutex guards both flags. The flag entered tells the test that the write has reached the
    // disk call, and open tells the write to go on.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false, entered = false;
    };
    auto gate = std::make_shared<Gate>();
    auto ops = std::make_shared<TestFileOps>();
    // Holds a pwrite to the entries file until the gate opens. Both paths return 0, so the hook
    // delays the write without reporting a fault. Capturing the shared pointer keeps the gate
    // alive as long as the hook.
    ops->fault = [gate](const QString &op, const QString &path) {
        if (op == QLatin1String("pwrite") && path.endsWith(QLatin1String("entries.kesto"))) {
            std::unique_lock lock(gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
        }
        return 0;
    };
    kesto->init(dir.path(), std::make_shared<BackendManager>(ops));
    reopen();
    awaitFuture(entries->indexReady());

    // The write blocks inside the hook, so it needs its own thread: on the test's thread nobody
    // would be left to open the gate.
    std::thread writer([&] { entries->insertOrUpdateAsync(4, entry(4, {"word", "run"})); });
    {
        std::unique_lock lock(gate->mutex);
        // Waiting on the flag and not on the signal alone also works when the writer got there
        // first.
        gate->changed.wait(lock, [&] { return gate->entered; });
    }
    ASSERT_FALSE(entries->isIndexed());
    QThread *answeredOn = nullptr;
    QFuture<QList<DictionaryEntry>> word = entries->searchWord("Run");
    const QFuture<QList<DictionarySteam>> steams = entries->searchSteam("ru");
    // A Sync continuation runs on the thread that finishes the future, so it records where the
    // search was answered.
    const QFuture<void> answered = word.then(QtFuture::Launch::Sync, [&](const QList<DictionaryEntry> &) {
        answeredOn = QThread::currentThread();
    });
    EXPECT_FALSE(word.isFinished()) << "answered before the index, on the calling thread";
    EXPECT_FALSE(steams.isFinished());
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    // The writer must have ended before the locals it refers to go away.
    writer.join();

    // Waiting for the continuation, not just for the search, makes sure the thread has been
    // recorded before it is compared.
    awaitFuture(answered);
    EXPECT_NE(answeredOn, QThread::currentThread());
    // Entry 4 appears because the delayed write gave it the form run: the waiting search sees the
    // table as it is after the write.
    EXPECT_EQ(ids(word), (QList<int>{1, 2, 4}));
    // The texts come from entries 1 and 4. The form Run of entry 2 is left out because the prefix
    // search respects case.
    EXPECT_EQ(texts(steams), (QStringList{"run", "runs", "run"}));
    awaitFuture(entries->indexReady());
    EXPECT_EQ(ids(entries->searchWord("Run")), ids(word));
    EXPECT_EQ(texts(entries->searchSteam("ru")), texts(steams));
}

TEST_F(EntriesDbServiceTest, BoxFilesLieInTheGivenDirectory)
{
    const QDir d(dir.path());
    // These files exist as soon as the fixture is set up; the test writes nothing itself.
    for (const char *f : {"entries.kesto", "leitnerword.kesto", "savedwordcategory.kesto", "litedb_bad_keys.kesto"})
        EXPECT_TRUE(d.exists(QString::fromLatin1(f))) << f;
}

} // namespace

namespace {

TEST_F(EntriesDbServiceTest, ListWritesInBatchesIndexWhatTheBoxHolds)
{
    // Two and a half batches: the index of a first write is built from the values.
    const int n = int(EntriesDbServiceImpl::kWriteBatch * 5 / 2);
    QList<std::pair<qint64, std::shared_ptr<DictionaryEntry>>> first;
    for (int i = 0; i < n; ++i)
        first.append({i, std::make_shared<DictionaryEntry>(entry(i, {QStringLiteral("w%1").arg(i)}))});
    // The future is kept in a variable because its progress is read after it has finished.
    QFuture<void> write = entries->insertOrUpdateListAsync(first);
    awaitFuture(write);
    EXPECT_EQ(write.progressMaximum(), 3);
    EXPECT_EQ(write.progressValue(), 3);
    awaitFuture(entries->indexReady());
    ASSERT_TRUE(entries->isIndexed());
    EXPECT_EQ(entries->length(), n);
    EXPECT_EQ(ids(entries->searchWord(QStringLiteral("W%1").arg(n - 1))), QList<int>{n - 1});

    // Into a box that holds entries the index covers the old ones and the new ones.
    const QList<std::pair<qint64, std::shared_ptr<DictionaryEntry>>> second{
        {1, std::make_shared<DictionaryEntry>(entry(1, {"replaced"}))},
        {n, std::make_shared<DictionaryEntry>(entry(n, {"w2", "added"}))}};
    awaitFuture(entries->insertOrUpdateListAsync(second));
    awaitFuture(entries->indexReady());
    // Index and walk must agree on words that were kept, replaced and added.
    for (const QString word : {"w1", "replaced", "w2", "added", "w0"})
        EXPECT_EQ(ids(entries->searchWord(word)), ids(entries->walkSearchWord(word))) << word.toStdString();
    // The new entry n shares the form w2 with the old entry 2, so the answer has to join old and
    // new entries in key order.
    EXPECT_EQ(ids(entries->searchWord("w2")), (QList<int>{2, n}));
    EXPECT_TRUE(ids(entries->searchWord("w1")).isEmpty());

    // An empty list writes nothing and still completes.
    awaitFuture(entries->insertOrUpdateListAsync({}));
    awaitFuture(entries->indexReady());
    EXPECT_TRUE(entries->isIndexed());

    reopen();
    // The second list replaced key 1 and added key n, so the count grows by one.
    EXPECT_EQ(entries->length(), n + 1);
    // value(0) gives an empty form if the list is empty, so a lost form fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(entries->get(1)->steams.value(0).text, QStringLiteral("replaced"));
}

} // namespace

/*
 * Tests boxes against real files in a temporary directory: naming, refusals, write order,
 * compaction, encryption, and objects and lists that know their box. The usual path is to open a
 * box, write, close it, restart the store and open the box again, so that the values compared come
 * from the file and not from memory. Adapters belong to a store, so they have to be registered
 * again after a restart. Errors show up in two ways: direct calls throw KestoError, while failures
 * of asynchronous calls are read from their future with futureError, which gives an empty text on
 * success.
 */
#include "store_test_util.h"
#include "test_records.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

using BoxTest = StoreFixture;

TEST_F(BoxTest, NamesAreCaseInsensitiveAndOpeningIsShared)
{
    // Neither future is awaited before the other call, so the second open may meet the first still
    // under way and must still end with the same box.
    auto f1 = kesto->openBox<QString>("Words");
    auto f2 = kesto->openBox<QString>("words");
    auto a = kestoAwait(f1);
    auto b = kestoAwait(f2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(kestoAwait(kesto->openBox<QString>("WORDS")), a);
    EXPECT_TRUE(kesto->isBoxOpen("wOrDs"));
    EXPECT_EQ(QFileInfo(a->path()).fileName(), "words.kesto");
    EXPECT_EQ(futureError(kesto->openBox<qint64>("words")), "The box \"words\" is already open and of type Box<QString>.");
    try {
        // box() looks up an open box directly, so the type mismatch is thrown here instead of
        // arriving in a future.
        kesto->box<double>("words");
        FAIL();
    } catch (const KestoError &e) {
        EXPECT_EQ(e.message(), "The box \"words\" is already open and of type Box<QString>.");
    }
    try {
        kesto->box<QString>("nothing");
        FAIL();
    } catch (const KestoError &e) {
        EXPECT_EQ(e.message(), "Box not found. Did you forget to call Kesto.openBox()?");
    }
    // Files are the user's alone.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(a->path()).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds; 0600 is
    // read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BoxTest, NoHomePathAndClosedBoxErrors)
{
    // This store never had init called and the open names no path, so there is nowhere to put the
    // file.
    KestoImpl bare;
    EXPECT_EQ(futureError(bare.openBox<QString>("x")), "You need to initialize Kesto or provide a path to store the box.");

    auto box = open<QString>("closing");
    kestoAwait(box->put(1, QString("v")));
    kestoAwait(box->close());
    kestoAwait(box->close()); // a second close does nothing
    // The lock file goes away with the close, which leaves the name free to be opened again.
    EXPECT_FALSE(QFile::exists(file("closing.lock")));
    EXPECT_FALSE(kesto->isBoxOpen("closing"));
    // Reads on a closed box throw at once, while writes return a future that carries the error.
    EXPECT_THROW(box->length(), KestoError);
    EXPECT_THROW(box->get(1), KestoError);
    EXPECT_EQ(futureError(box->put(2, QString("w"))), "Box has already been closed.");
    EXPECT_EQ(futureError(box->add(QString("w"))), "Box has already been closed.");
    EXPECT_EQ(futureError(box->compact()), "Box has already been closed.");
    // Opening again makes a new box that reloads the file.
    auto again = open<QString>("closing");
    EXPECT_NE(again, box);
    EXPECT_EQ(again->get(1).value(), "v");
}

TEST_F(BoxTest, PutRefusesKeysAndValuesThatCannotBeStored)
{
    auto box = open<KestoValue>("refuse");
    struct Unregistered {};
    // The integer keys lie one step outside the range 0 to 4294967295, and the text key is one
    // character over the limit of 255. The other two have a good key but a value that cannot be
    // encoded: a number of 300 digits and a type without an adapter.
    const std::vector<std::pair<KestoKey, KestoValue>> refused = {
        {KestoKey(-1), KestoValue(1)},
        {KestoKey(4294967296LL), KestoValue(1)},
        {KestoKey(QString(256, 'k')), KestoValue(1)},
        {KestoKey(1), KestoValue(KestoBigInt(QString(300, '1')))},
        {KestoKey(1), KestoValue::fromObject(Unregistered{})},
    };
    for (const auto &[k, v] : refused) {
        EXPECT_FALSE(futureError(box->put(k, v)).isEmpty()) << k.toString().toStdString();
        // A refused put must not leave its entry in memory either.
        EXPECT_EQ(box->length(), 0);
    }
    // The largest keys allowed, one of each kind; reopening shows that they can also be read back.
    kestoAwait(box->put(4294967295LL, KestoValue(1)));
    kestoAwait(box->put(QString(255, 'k'), KestoValue(2)));
    kestoAwait(box->close());
    restart();
    EXPECT_EQ(open<KestoValue>("refuse")->length(), 2);
}

TEST_F(BoxTest, DeleteAbsentWritesNothingAndAddCountsFromTheLargestKey)
{
    auto box = open<QString>("counter");
    EXPECT_EQ(kestoAwait(box->add(QString("first"))), 0);
    kestoAwait(box->put(10, QString("ten")));
    // Taken before the deletes of absent keys: an equal size afterwards proves that no delete
    // frame was appended.
    const qint64 size = QFileInfo(box->path()).size();
    kestoAwait(box->deleteKey(77));
    kestoAwait(box->deleteAll({78, "nope"}));
    EXPECT_EQ(QFileInfo(box->path()).size(), size);
    EXPECT_EQ(box->deletedEntries(), 0);
    kestoAwait(box->deleteKey(10));
    // Key 10 is gone by now, yet add continues from it and gives 11: a deleted key still counts as
    // the largest while the box stays open.
    EXPECT_EQ(kestoAwait(box->add(QString("eleven"))), 11);
    kestoAwait(box->close());
    restart();
    auto again = open<QString>("counter");
    EXPECT_EQ(kestoAwait(again->add(QString("twelve"))), 12);
    // Values in key order, integers before texts.
    kestoAwait(again->put("b", QString("B")));
    kestoAwait(again->put("a", QString("A")));
    // The keys are now 0, 11, 12, "a" and "b". "b" was put before "a", so the result shows key
    // order and not order of insertion.
    QStringList all;
    for (const auto &v : again->values())
        all << *v;
    EXPECT_EQ(all, (QStringList{"first", "eleven", "twelve", "A", "B"}));
}

TEST_F(BoxTest, WritesIssuedWithoutWaitingLandInOrder)
{
    auto box = open<QString>("order");
    // The futures are dropped on purpose. Key k is last written at i = 195 + k, so the loop leaves
    // v195 to v199 under keys 0 to 4.
    for (int i = 0; i < 200; ++i)
        box->put(i % 5, QString("v%1").arg(i));
    // The compaction sits between earlier and later writes: the put and the delete issued after it
    // must survive the rewritten file.
    auto c = box->compact();
    auto p = box->put(1, QString("after compaction"));
    box->deleteKey(2);
    auto closed = box->close();
    // Only the close is awaited, so it has to let everything issued before it finish first.
    kestoAwait(closed);
    EXPECT_TRUE(futureError(c).isEmpty());
    EXPECT_TRUE(futureError(p).isEmpty());
    restart();
    auto again = open<QString>("order");
    EXPECT_EQ(again->length(), 4);
    EXPECT_EQ(again->get(0).value(), "v195");
    EXPECT_EQ(again->get(1).value(), "after compaction");
    EXPECT_FALSE(again->get(2).has_value());
    EXPECT_EQ(again->get(4).value(), "v199");
}

TEST_F(BoxTest, CompactionRewritesLiveFramesBackToBack)
{
    auto box = open<QString>("compact");
    // Turns automatic compaction off, so that obsolete frames pile up until the explicit call.
    box->compactionStrategy = [](qsizetype, qint64) { return false; };
    for (int round = 0; round < 5; ++round)
        for (int k = 0; k < 20; ++k)
            box->put(k, QString("r%1k%2").arg(round).arg(k));
    kestoAwait(box->deleteAll({3, 4}));
    // Five rounds over 20 keys leave 80 overwritten frames, and the two deletes add 2 more.
    EXPECT_EQ(box->deletedEntries(), 82);
    kestoAwait(box->compact());
    EXPECT_EQ(box->deletedEntries(), 0);
    qint64 total = 0;
    bool backToBack = true;
    {
        // The frames are walked directly in the keystore, so the box's mutex is held meanwhile.
        std::lock_guard lock(box->mutex());
        for (const auto &f : box->keystore().frames()) {
            // Each frame must start where the one before it ended, with the first at 0; a gap or a
            // stale offset breaks the chain.
            backToBack = backToBack && f->offset == total;
            total += f->length;
        }
    }
    EXPECT_TRUE(backToBack);
    EXPECT_EQ(QFileInfo(box->path()).size(), total);
    kestoAwait(box->put(50, QString("appended")));
    // The next write lands at the end of the shortened file, so the box's append position has to
    // follow the compaction.
    EXPECT_EQ(box->keystore().get(50)->offset, total);
    EXPECT_FALSE(QFile::exists(file("compact.kestoc")));
    kestoAwait(box->close());
    restart();
    auto again = open<QString>("compact");
    // 20 keys less the 2 deleted, plus key 50.
    EXPECT_EQ(again->length(), 19);
    EXPECT_EQ(again->get(0).value(), "r4k0");
    EXPECT_EQ(again->get(50).value(), "appended");
}

TEST_F(BoxTest, AutomaticCompactionAfterEnoughObsoleteFrames)
{
    auto box = open<QString>("auto");
    QList<std::pair<KestoKey, std::optional<QString>>> batch;
    for (int k = 0; k < 100; ++k)
        batch.append({k, QString("a")});
    // One batch of 100 new keys makes no frame obsolete, so the count starts at 0.
    kestoAwait(box->putAll(batch));
    for (int k = 0; k < 60; ++k)
        kestoAwait(box->put(k, QString("b")));
    EXPECT_EQ(box->deletedEntries(), 60); // 60 obsolete of 100: not yet
    kestoAwait(box->put(99, QString("c"))); // 61: this batch compacts
    EXPECT_EQ(box->deletedEntries(), 0);
    qint64 total = 0;
    for (const auto &f : box->keystore().frames())
        total += f->length;
    // The file is exactly as long as its live frames, so the obsolete ones are really gone and not
    // just uncounted.
    EXPECT_EQ(QFileInfo(box->path()).size(), total);
}

TEST_F(BoxTest, EncryptedBoxRoundTrip)
{
    auto cipher = std::make_shared<KestoAesCipher>(keyBytes0To31());
    auto box = open<QString>("secret", cipher);
    kestoAwait(box->put(1, QString::fromUtf8("سلام دنیا")));
    kestoAwait(box->close());
    // Searches the raw file for the UTF-8 bytes of the first word, which must not appear
    // unencrypted.
    EXPECT_FALSE(readFileBytes(file("secret.kesto")).contains(QString::fromUtf8("سلام").toUtf8()));
    restart();
    // A separate cipher object with the same key, so reading cannot depend on state left in the
    // first one.
    auto again = open<QString>("secret", std::make_shared<KestoAesCipher>(keyBytes0To31()));
    EXPECT_EQ(again->get(1).value(), QString::fromUtf8("سلام دنیا"));
}

TEST_F(BoxTest, StoredObjectsKnowTheirBoxAndKey)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    auto notes = open<TestNote>("notes");
    auto other = open<TestNote>("other");
    auto note = std::make_shared<TestNote>(1, "first");
    // save() writes an object back under its own box and key, so an object without them cannot be
    // saved.
    EXPECT_EQ(futureError(note->save()), "This object is currently not in a box.");
    kestoAwait(notes->put(1, note));
    EXPECT_EQ(note->box(), notes);
    EXPECT_TRUE(note->key() == KestoKey(1));
    EXPECT_EQ(notes->get(1), note); // the same object, not a copy

    // The changed object is appended as a new frame, so the file has to grow.
    const qint64 before = QFileInfo(notes->path()).size();
    note->text = "changed";
    kestoAwait(note->save());
    EXPECT_GT(QFileInfo(notes->path()).size(), before);
    // An object remembers a single box and key. Both refused puts must leave the boxes as they
    // were, which the checks after them confirm.
    EXPECT_EQ(futureError(notes->put(2, note)),
              "The same instance of an KestoObject cannot be stored with two different keys (\"1\" and \"2\").");
    EXPECT_EQ(futureError(other->put(1, note)),
              "The same instance of an KestoObject cannot be stored in two different boxes.");
    EXPECT_FALSE(notes->containsKey(2));
    EXPECT_EQ(other->length(), 0);

    // Replacing it unbinds the old object.
    kestoAwait(notes->put(1, std::make_shared<TestNote>(1, "replacement")));
    EXPECT_FALSE(note->isInBox());
    EXPECT_EQ(futureError(note->save()), "This object is currently not in a box.");
    // A copy is a new, unbound object.
    TestNote copy = *notes->get(1);
    EXPECT_FALSE(copy.isInBox());

    kestoAwait(notes->close());
    restart();
    // The restarted store knows no adapters, and reading the notes back needs this one.
    kesto->registerAdapter(TestNoteAdapter(0));
    auto again = open<TestNote>("notes");
    ASSERT_TRUE(again->get(1));
    EXPECT_EQ(again->get(1)->text, "replacement");
    EXPECT_TRUE(again->get(1)->isInBox());
}

TEST_F(BoxTest, StoredListsResolveAndTrackMembership)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    auto notes = open<TestNote>("notes");
    for (int k = 1; k <= 5; ++k)
        notes->put(k, std::make_shared<TestNote>(k, QString("n%1").arg(k)));
    auto lists = open<KestoValue>("lists");
    kestoAwait(lists->put("all", KestoValue(std::make_shared<KestoListImpl>(kesto.get(), "notes",
                                                                               QList<KestoKey>{1, 2, 3, 4, 5}))));
    // Closing the box makes the list come back from the file, holding keys but no objects yet. Key
    // 2 is deleted before the list is first used, so it no longer leads to an object.
    kestoAwait(lists->close());
    kestoAwait(notes->deleteKey(2));
    lists = open<KestoValue>("lists");
    auto list = lists->get("all").toKestoList();
    ASSERT_TRUE(list);
    // Reading the list does not look up its objects; the length() call below does.
    EXPECT_FALSE(list->isResolved());
    EXPECT_EQ(list->length(), 4); // the deleted key is skipped
    auto three = notes->get(3);
    // The link count is the number of times the list holds the object.
    EXPECT_EQ(KestoObjectInternal::linkCount(*three, list.get()), 1);

    // Replacing the object at key 3 drops it from the list on next use.
    kestoAwait(notes->put(3, std::make_shared<TestNote>(3, "new three")));
    // The put marks the list at once, but the entry is dropped only by the next call that uses it:
    // keys 1, 4 and 5 remain.
    EXPECT_TRUE(list->isInvalidated());
    EXPECT_EQ(list->length(), 3);
    EXPECT_FALSE(list->contains(three));

    auto one = notes->get(1);
    list->add(one);
    // The same object may be in the list twice. remove takes out one occurrence, so the count goes
    // from 2 to 1 and contains stays true.
    EXPECT_EQ(KestoObjectInternal::linkCount(*one, list.get()), 2);
    EXPECT_TRUE(list->remove(one));
    EXPECT_EQ(KestoObjectInternal::linkCount(*one, list.get()), 1);
    EXPECT_TRUE(list->contains(one));

    // Objects of another box are refused.
    auto stranger = open<TestNote>("strangers");
    auto s = std::make_shared<TestNote>(9, "s");
    kestoAwait(stranger->put(9, s));
    try {
        list->add(s);
        FAIL();
    } catch (const KestoError &e) {
        EXPECT_EQ(e.message(), "KestoObjects needs to be in the box \"notes\".");
    }

    // Shrinking unlinks what falls off.
    const auto before = list->toList();
    ASSERT_EQ(before.size(), 3);
    // Keeps before[0] alone; the objects cut off must lose their link to the list.
    list->setLength(1);
    EXPECT_EQ(KestoObjectInternal::linkCount(*before[1], list.get()), 0);
    EXPECT_EQ(KestoObjectInternal::linkCount(*before[2], list.get()), 0);

    // Written back, it keeps the current keys.
    kestoAwait(lists->put("all", KestoValue(list)));
    EXPECT_EQ(lists->get("all").toKestoList()->currentKeys(), QList<KestoKey>{before[0]->key()});

    // A list of a box that is not open.
    auto orphan = std::make_shared<KestoListImpl>(kesto.get(), "closedbox", QList<KestoKey>{1});
    try {
        orphan->length();
        FAIL();
    } catch (const KestoError &e) {
        EXPECT_EQ(e.message(), "To use this list, you have to open the box \"closedbox\" first.");
    }
}

// A text key takes its type byte, its length byte and its characters: lists of short text keys
// (down to the empty one) are as readable as lists of integer keys.
TEST_F(BoxTest, StoredListsOfShortTextKeysSurviveReopening)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    // 27 keys in all: the empty text and the letters a to z.
    QList<KestoKey> keys{QString()};
    for (char c = 'a'; c <= 'z'; ++c)
        keys.append(QString(QChar(c)));
    {
        // The inner scope lets go of both boxes before restart() destroys the store.
        auto notes = open<TestNote>("n");
        for (const KestoKey &k : keys)
            notes->put(k, std::make_shared<TestNote>(1, k.toString()));
        auto lists = open<KestoValue>("lists");
        kestoAwait(lists->put("short", KestoValue(std::make_shared<KestoListImpl>(kesto.get(), "n", keys))));
        kestoAwait(lists->put("one", KestoValue(std::make_shared<KestoListImpl>(kesto.get(), "n", QList<KestoKey>{QString("q")}))));
    }
    restart();
    kesto->registerAdapter(TestNoteAdapter(0));
    auto notes = open<TestNote>("n");
    auto lists = open<KestoValue>("lists");
    auto list = lists->get("short").toKestoList();
    ASSERT_TRUE(list);
    // Compares the decoded keys themselves. The length check after it also needs an object in the
    // notes box for every key, since keys without one are skipped.
    EXPECT_EQ(list->currentKeys(), keys);
    ASSERT_EQ(list->length(), keys.size());
    EXPECT_TRUE(list->contains(notes->get(QString("z"))));
    ASSERT_TRUE(lists->get("one").toKestoList());
    EXPECT_EQ(lists->get("one").toKestoList()->currentKeys(), QList<KestoKey>{QString("q")});
}

TEST_F(BoxTest, CollectionInitialisesOnceAndOpensItsBookkeepingBox)
{
    auto collection = kestoAwait(BoxCollection::open("LiteDb", {"entries"}, dir.path() + "/home", *kesto));
    // The fixture's own init is replaced by the collection's first one.
    EXPECT_EQ(kesto->homePath(), dir.path() + "/home");
    EXPECT_TRUE(QFile::exists(dir.path() + "/home/litedb_bad_keys.kesto"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/home/litedb_bad_keys.lock"));
    // The bookkeeping box is opened, but nothing is written to it yet.
    EXPECT_EQ(QFileInfo(dir.path() + "/home/litedb_bad_keys.kesto").size(), 0);
    // A second collection asks for another directory, but the home path set by the first stays.
    kestoAwait(BoxCollection::open("LiteDb", {}, dir.path() + "/elsewhere", *kesto));
    EXPECT_EQ(kesto->homePath(), dir.path() + "/home");
    EXPECT_TRUE(kesto->isBoxOpen("LiteDb_bad_keys"));

    KestoImpl other;
    // An absolute path is taken as it is, while the relative one below is placed under the user's
    // documents directory.
    kestoAwait(KestoX::initForApp(dir.path() + "/abs", other));
    EXPECT_EQ(other.homePath(), dir.path() + "/abs");
    kestoAwait(KestoX::initForApp("relative/boxes", other));
    EXPECT_EQ(other.homePath(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/relative/boxes");
}

TEST_F(BoxTest, TrailingSeparatorOpensTheSameFiles)
{
    restart();
    kesto->init(dir.path() + "/");
    auto box = open<QString>("slash");
    // The path must match the one built without the extra slash, with no doubled separator.
    EXPECT_EQ(box->path(), file("slash.kesto"));
    // These directories do not exist yet, so they must have been created by the time the box is
    // open.
    kesto->init(dir.path() + "/deep/er/tree");
    auto deep = open<QString>("deep");
    EXPECT_TRUE(QFile::exists(dir.path() + "/deep/er/tree/deep.kesto"));
}

/*
 * Puts the box store through damaged files, failing file operations, killed processes and slow
 * closes, and checks that memory and file still agree. A test writes frames through a box,
 * provokes one fault, then compares the box's values, its .kesto file and the side files next to
 * it: .kestotail for bytes cut off, .kestoc for a compaction, .lock for the open box. Faults come
 * from a hook on the fixture's ops object, which sees an operation and a path and answers with an
 * errno, a delay or a kill. That hook takes effect for boxes opened after useFaultyOps has
 * restarted the store.
 */
#include "store/box/keystore.h"
#include "store_test_util.h"
#include "test_file_ops.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits for a forked child (killing it after 30 s so a hang cannot stall the suite).
int waitChild(pid_t pid)
{
    int status = 0;
    // 3000 polls of 10 ms each make up the 30 s limit.
    for (int i = 0; i < 3000; ++i) {
        // With WNOHANG the call returns 0 while the child still runs, so a match with pid means it
        // has ended and status is filled in.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    // This wait may block, as SIGKILL cannot be ignored. It reaps the child and fills status,
    // which would otherwise hold no result.
    waitpid(pid, &status, 0);
    return status;
}

} // namespace

class BoxFaults : public StoreFixture
{
protected:
    // The test and the store's manager share this object, so a hook or flag set after the store
    // has started still reaches its file operations.
    std::shared_ptr<TestFileOps> ops = std::make_shared<TestFileOps>();

    // Restarts the store on a manager that uses ops. The hook stays on ops, so a second call in a
    // test gives a new store with the same faults.
    void useFaultyOps() { restart(std::make_shared<BackendManager>(ops)); }

    // Writes one frame per value, closes the box and returns the end offset of every frame.
    QList<qint64> writeFrames(const QString &name, const QStringList &values, std::shared_ptr<KestoCipher> cipher = {})
    {
        auto box = open<QString>(name, cipher);
        // The keys are 0, 1, 2 and so on, and each put is awaited before the next, so the frame of
        // values[i] is the i-th in the file.
        for (int i = 0; i < values.size(); ++i)
            kestoAwait(box->put(i, values[i]));
        // No key is written twice, so every frame is still live in the keystore and none is
        // missing from this list.
        QList<qint64> ends;
        for (const auto &f : box->keystore().frames())
            ends.append(f->offset + f->length);
        // The callers index by file position: after sorting, ends[i] is where the frame of
        // values[i] stops and the next one starts.
        std::sort(ends.begin(), ends.end());
        // The callers go on to rewrite or rename the file, so the box must have let go of it
        // first.
        kestoAwait(box->close());
        return ends;
    }
};

// Cuts the file to every length from 0 up to one byte short of whole, and checks each time that
// opening keeps the complete frames, moves the rest aside and leaves a file that takes writes.
TEST_F(BoxFaults, TruncatedAtEveryByteKeepsExactlyTheWholeFrames)
{
    // The values differ in length and one is not ASCII, so a mix-up of characters and bytes would
    // shift the frame ends.
    const QStringList values = {"a", "a longer second value", QString::fromUtf8("سوم"), "4", "fifth and last"};
    const QList<qint64> ends = writeFrames("cut", values);
    const QByteArray full = readFileBytes(file("cut.kesto"));
    // Nothing follows the last frame, so a cut at any length either lands on a frame end or tears
    // a frame.
    ASSERT_EQ(full.size(), ends.last());
    for (qint64 cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeFileBytes(file("cut.kesto"), full.left(cut));
        // A tail file left by the previous cut would keep its name, and the comparison below would
        // then read the older bytes.
        QFile::remove(file("cut.kestotail"));
        auto box = open<QString>("cut");
        // A frame counts when its last byte is inside the cut. If the first two ended at 20 and
        // 60, a cut at 60 would keep both and a cut at 59 just the first.
        const qsizetype whole = std::count_if(ends.begin(), ends.end(), [&](qint64 e) { return e <= cut; });
        ASSERT_EQ(box->length(), whole);
        for (int i = 0; i < whole; ++i)
            EXPECT_EQ(box->get(i).value(), values[i]);
        // With no whole frame the file shrinks to zero bytes, as the first frame starts at offset
        // 0.
        const qint64 kept = whole ? ends[whole - 1] : 0;
        EXPECT_EQ(QFileInfo(file("cut.kesto")).size(), kept);
        // When the cut falls exactly on a frame end nothing is left over, so there is no tail to
        // compare.
        if (kept < cut)
            EXPECT_EQ(readFileBytes(file("cut.kestotail")), full.mid(kept, cut - kept));
        // Key 100 is not among the keys 0 to 4, so this put raises the length by one whatever the
        // cut kept.
        kestoAwait(box->put(100, QString("new")));
        kestoAwait(box->close());
        // The new frame can be read back only if it was placed right behind the kept frames, with
        // no torn bytes in between.
        auto again = open<QString>("cut");
        EXPECT_EQ(again->length(), whole + 1);
        EXPECT_EQ(again->get(100).value(), "new");
        kestoAwait(again->close());
    }
}

TEST_F(BoxFaults, DamagedFrameAndGarbageTail)
{
    const QList<qint64> ends = writeFrames("flip", {"one", "two", "three"});
    QByteArray bytes = readFileBytes(file("flip.kesto"));
    // The second frame starts at ends[0], so this flips a single bit inside it and leaves the
    // file's length and the other frames as they were.
    bytes[int(ends[0]) + 9] = char(bytes[int(ends[0]) + 9] ^ 0x04);
    writeFileBytes(file("flip.kesto"), bytes);
    {
        auto box = open<QString>("flip");
        // Reading stops at the first bad frame. The third one is intact but lies behind the
        // damage, so it does not count either.
        EXPECT_EQ(box->length(), 1);
        // The tail file receives everything from the damaged frame on, the intact third frame
        // included, so its bytes are not lost.
        EXPECT_EQ(readFileBytes(file("flip.kestotail")), bytes.mid(ends[0]));
        kestoAwait(box->put(5, QString("five")));
        // The next frame starts where the damaged one did, which shows that the file was really
        // cut there.
        EXPECT_EQ(box->keystore().get(5)->offset, ends[0]);
        kestoAwait(box->close());
    }
    // Three good frames and ten random bytes.
    writeFrames("tail", {"x", "y", "z"});
    QByteArray good = readFileBytes(file("tail.kesto"));
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    writeFileBytes(file("tail.kesto"), good + QByteArray("\x13\x37\xde\xad\xbe\xef\x00\x01\x02\x03", 10));
    auto box = open<QString>("tail");
    EXPECT_EQ(box->length(), 3);
    EXPECT_EQ(readFileBytes(file("tail.kesto")), good);
}

// A key mismatch makes frames unreadable just as damage does, but it must end in an error and not
// in a recovery that cuts them off.
TEST_F(BoxFaults, WrongMissingOrUnexpectedKeyIsRefusedAndTheFileKept)
{
    auto key = std::make_shared<KestoAesCipher>(keyBytes0To31());
    QList<int> otherBytes = keyBytes0To31();
    // The second key differs from the first in its last byte alone, so a near miss has to be
    // noticed too.
    otherBytes[31] = 0;
    auto otherKey = std::make_shared<KestoAesCipher>(otherBytes);
    writeFrames("locked", {"one", "two"}, key);
    writeFrames("plain", {"one", "two"});
    const QByteArray lockedBytes = readFileBytes(file("locked.kesto"));
    const QByteArray plainBytes = readFileBytes(file("plain.kesto"));

    struct Case
    {
        const char *name;
        const char *box;
        std::shared_ptr<KestoCipher> cipher;
    };
    // Each way to get the key wrong is tried: none for a locked box, another one for a locked box,
    // and one for a box written without.
    for (const Case &c : {Case{"no key", "locked", nullptr}, Case{"wrong key", "locked", otherKey},
                          Case{"key on a plain box", "plain", key}}) {
        SCOPED_TRACE(c.name);
        const QString error = futureError(kesto->openBox<QString>(c.box, c.cipher));
        EXPECT_TRUE(error.contains("does not match the given encryption key")) << error.toStdString();
        EXPECT_FALSE(kesto->isBoxOpen(c.box));
        // A tail file here would mean that the mismatch was taken for a damaged file.
        EXPECT_FALSE(QFile::exists(file(QString(c.box) + ".kestotail")));
    }
    EXPECT_EQ(readFileBytes(file("locked.kesto")), lockedBytes);
    EXPECT_EQ(readFileBytes(file("plain.kesto")), plainBytes);
    // The refused openings must not block later ones: with the right key, or none for the plain
    // box, both still open in the same store.
    EXPECT_EQ(open<QString>("locked", key)->get(1).value(), "two");
    EXPECT_EQ(open<QString>("plain")->get(1).value(), "two");
}

// A failed put has to be undone in memory as well as in the file, or the box would show values
// that are gone at the next opening.
TEST_F(BoxFaults, FailedAppendLeavesMemoryAndFileAgreeing)
{
    useFaultyOps();
    ops->partialWrites = true;
    bool failWrites = false, failTruncate = false;
    // The hook returns 0 to let an operation through and an errno to make it fail. It reads the
    // two flags by reference, so the test can switch the faults while the box is open.
    ops->fault = [&](const QString &op, const QString &path) {
        if (op == "pwrite" && failWrites && path.endsWith(".kesto"))
            return ENOSPC;
        if (op == "ftruncate" && failTruncate)
            return EIO;
        return 0;
    };
    auto box = open<QString>("append");
    kestoAwait(box->put(1, QString("kept")));
    const qint64 size = QFileInfo(file("append.kesto")).size();

    failWrites = true;
    // Both puts start before either result is looked at. The first has to fall back to the older
    // frame of key 1, the second to no entry at all.
    auto replaced = box->put(1, QString("replacement that fails"));
    auto added = box->put(2, QString("new key that fails"));
    EXPECT_FALSE(futureError(replaced).isEmpty());
    EXPECT_FALSE(futureError(added).isEmpty());
    EXPECT_EQ(box->get(1).value(), "kept");
    EXPECT_FALSE(box->containsKey(2));
    // The size is back to that of the one good frame, so no part of the failed writes is left in
    // front of the next append.
    EXPECT_EQ(QFileInfo(file("append.kesto")).size(), size);

    failWrites = false;
    kestoAwait(box->put(3, QString("after the failure")));
    kestoAwait(box->close());
    useFaultyOps();
    {
        auto again = open<QString>("append");
        // Keys 1 and 3 are there. Key 2 failed and must not come back from the file.
        EXPECT_EQ(again->length(), 2);
        EXPECT_EQ(again->get(1).value(), "kept");
        EXPECT_EQ(again->get(3).value(), "after the failure");

        // When the partial batch cannot be cut off either, the box refuses further writes.
        failWrites = failTruncate = true;
        EXPECT_FALSE(futureError(again->put(4, QString("x"))).isEmpty());
        failWrites = failTruncate = false;
        // The faults are off again by now, yet this put fails as well: the box remembers that its
        // file may end in a partial batch and does not append behind it.
        EXPECT_TRUE(futureError(again->put(5, QString("y"))).contains("could not be restored after a failed write"));
        kestoAwait(again->close());
    }
}

TEST_F(BoxFaults, FailedRenameKeepsTheOldFile)
{
    useFaultyOps();
    bool failRename = true;
    // The conditional covers the whole && expression, so the hook gives EACCES for a rename while
    // the flag is set and 0 for everything else.
    ops->fault = [&](const QString &op, const QString &) { return op == "rename" && failRename ? EACCES : 0; };
    auto box = open<QString>("rename");
    // The ten puts go to keys 0 to 2, which leaves seven obsolete frames to compact. Key 0 is
    // written at 0, 3, 6 and 9, so its last value is v9.
    for (int i = 0; i < 10; ++i)
        kestoAwait(box->put(i % 3, QString("v%1").arg(i)));
    EXPECT_FALSE(futureError(box->compact()).isEmpty());
    EXPECT_FALSE(QFile::exists(file("rename.kestoc")));
    // The failed rename left the old file in place, and the box must go on appending to it.
    kestoAwait(box->put(7, QString("still working")));
    failRename = false;
    kestoAwait(box->compact()); // the flag was cleared, so it can run again
    kestoAwait(box->close());
    restart();
    auto again = open<QString>("rename");
    // Keys 0, 1 and 2 from the loop and key 7 make four.
    EXPECT_EQ(again->length(), 4);
    EXPECT_EQ(again->get(0).value(), "v9");
    EXPECT_EQ(again->get(7).value(), "still working");
}

// If a compaction kept just the frames that memory shows, it would drop the ones a pending put or
// delete has replaced, and nothing would be left to fall back to when that write fails.
TEST_F(BoxFaults, FramesOfPendingBatchesSurviveCompaction)
{
    useFaultyOps();
    bool failBoxWrites = false;
    ops->fault = [&](const QString &op, const QString &path) {
        // The name of the compaction file ends in .kestoc and does not match, so the compaction
        // can write its copy while appends to the box file fail.
        return op == "pwrite" && failBoxWrites && path.endsWith(".kesto") ? EIO : 0;
    };
    auto box = open<QString>("pending");
    kestoAwait(box->put(1, QString("old")));
    kestoAwait(box->put(1, QString("current")));
    kestoAwait(box->put(2, QString("two")));
    failBoxWrites = true;
    // The compaction runs first; the put's frame is in memory but its write will fail.
    auto compaction = box->compact();
    auto doomed = box->put(1, QString("doomed"));
    auto doomedDelete = box->deleteKey(2);
    EXPECT_TRUE(futureError(compaction).isEmpty());
    EXPECT_FALSE(futureError(doomed).isEmpty());
    EXPECT_FALSE(futureError(doomedDelete).isEmpty());
    failBoxWrites = false;
    // Both keys fall back to the frames they had before the put and the delete, although the
    // compaction has rewritten the file in the meantime.
    EXPECT_EQ(box->get(1).value(), "current");
    EXPECT_EQ(box->get(2).value(), "two");
    kestoAwait(box->put(3, QString("three")));
    kestoAwait(box->close());
    restart();
    // The same values must come from the file as well, which shows that the compaction copied
    // these frames and not just that memory still had them.
    auto again = open<QString>("pending");
    EXPECT_EQ(again->get(1).value(), "current");
    EXPECT_EQ(again->get(2).value(), "two");
    EXPECT_EQ(again->get(3).value(), "three");
}

TEST_F(BoxFaults, LeftoverCompactionFiles)
{
    writeFrames("lone", {"a", "b"});
    // With the box file gone, the .kestoc file holds the sole copy of the data, so the opening has
    // to take it over under the box's name.
    ASSERT_TRUE(QFile::rename(file("lone.kesto"), file("lone.kestoc")));
    {
        auto box = open<QString>("lone");
        EXPECT_EQ(box->get(1).value(), "b");
        EXPECT_FALSE(QFile::exists(file("lone.kestoc")));
    }
    writeFrames("both", {"a", "b"});
    // Here the box file exists, so it counts, and the unfinished copy beside it is thrown away
    // unread.
    writeFileBytes(file("both.kestoc"), QByteArray("half a compaction"));
    auto box = open<QString>("both");
    EXPECT_EQ(box->length(), 2);
    EXPECT_FALSE(QFile::exists(file("both.kestoc")));
}

// Kills a child process at one chosen step of a compaction per round, then opens the box in the
// parent and expects each key with its latest value.
TEST_F(BoxFaults, CrashAtEachStepOfCompaction)
{
    QStringList values;
    // The texts are 320, 360 or 400 characters long for one-, two- and three-digit numbers, about
    // 115,600 together, so the second pwrite in the steps below does take place.
    for (int i = 0; i < 300; ++i)
        values << QString("value %1 ").arg(i).repeated(40); // > 64000 bytes live: several writes
    struct Step
    {
        const char *op;
        const char *suffix;
        int occurrence;
    };
    // Each entry names an operation, the end of its path and which match to die at. The last one
    // is the control run, in which the child must finish and exit with 0.
    const std::vector<Step> steps = {{"open", ".kestoc", 1},  {"pwrite", ".kestoc", 1}, {"pwrite", ".kestoc", 2},
                                     {"fsync", ".kestoc", 1}, {"rename", ".kestoc", 1}, {"fsyncDirectory", "", 1},
                                     {"none", "", 0}};
    for (const Step &step : steps) {
        SCOPED_TRACE(QString("%1 %2 #%3").arg(step.op, step.suffix).arg(step.occurrence).toStdString());
        QFile::remove(file("crash.kesto"));
        {
            auto box = open<QString>("crash");
            // The second round overwrites each key, so the live values are those ending in "1" and
            // the ones ending in "0" are what a compaction can drop.
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < values.size(); ++i)
                    box->put(i, values[i] + QString::number(round));
            kestoAwait(box->close());
        }
        const QByteArray before = readFileBytes(file("crash.kesto"));

        const pid_t pid = fork();
        if (pid == 0) {
            // The child compacts synchronously through the backend (no threads after fork).
            auto childOps = std::make_shared<TestFileOps>();
            int seen = 0;
            childOps->fault = [&](const QString &op, const QString &path) {
                // The counter goes up only when operation and path both match, since && stops
                // early. With pwrite, .kestoc and 2, the first such write passes and the second
                // kills the child. SIGKILL runs no destructors or handlers, so nothing gets tidied
                // up.
                if (op == step.op && path.endsWith(step.suffix) && ++seen == step.occurrence)
                    raise(SIGKILL);
                return 0;
            };
            try {
                KestoImpl registry;
                BackendManager manager(childOps);
                auto backend = manager.open("crash", dir.path(), nullptr);
                Keystore ks;
                backend->initialize(std::make_shared<FrameDecoding>(FrameDecoding{&registry, {}}), [&](FramePtr f) { ks.insert(f, false); });
                auto frames = ks.frames();
                // The compaction is given the frames in file order, which the keystore's own order
                // need not be.
                std::sort(frames.begin(), frames.end(), [](auto &a, auto &b) { return a->offset < b->offset; });
                backend->compact(frames);
                // _exit skips the destructors and exit handlers that the child inherited, so it
                // cannot tear down the parent's store or flush the parent's buffered output a
                // second time.
                _exit(0);
            } catch (...) {
                // An exception ends with a code of its own, so it passes neither for the kill nor
                // for a finished compaction.
                _exit(3);
            }
        }
        const int status = waitChild(pid);
        if (QString(step.op) == "none")
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QByteArray after = readFileBytes(file("crash.kesto"));
        // Either the whole old file or the whole compacted one.
        if (after != before)
            EXPECT_LT(after.size(), before.size());
        // The killed child never closed its box, and this opening must succeed all the same.
        auto box = open<QString>("crash");
        EXPECT_EQ(box->length(), values.size());
        // The comparisons are gathered into one flag, so a broken file gives one failure and not
        // hundreds.
        bool allThere = true;
        for (int i = 0; i < values.size(); ++i)
            allThere = allThere && box->get(i).value() == values[i] + "1";
        EXPECT_TRUE(allThere);
        EXPECT_FALSE(QFile::exists(file("crash.kestoc")));
        kestoAwait(box->close());
    }
}

TEST_F(BoxFaults, SecondProcessCannotOpenAndTouchesNothing)
{
    auto box = open<QString>("shared");
    kestoAwait(box->put(1, QString("mine")));
    // As if this process were in the middle of a compaction.
    writeFileBytes(file("shared.kestoc"), QByteArray("in progress"));
    const QByteArray boxBytes = readFileBytes(file("shared.kesto"));

    const pid_t pid = fork();
    if (pid == 0) {
        try {
            // The child uses a manager of its own, as a separate program would, and so has to find
            // out from the files that the box is taken.
            BackendManager manager;
            manager.open("shared", dir.path(), nullptr);
            // The exit code tells what happened: 0 for the expected refusal, 1 if the box opened,
            // 2 for another KestoError and 3 for any other exception.
            _exit(1);
        } catch (const KestoError &e) {
            _exit(e.message().contains("already open in another process") ? 0 : 2);
        } catch (...) {
            _exit(3);
        }
    }
    const int status = waitChild(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The refused process must not remove a lock it does not own.
    EXPECT_TRUE(QFile::exists(file("shared.lock")));
    // An opening normally deletes a leftover .kestoc, so the refusal has to come before that
    // cleanup.
    EXPECT_EQ(readFileBytes(file("shared.kestoc")), QByteArray("in progress"));
    EXPECT_EQ(readFileBytes(file("shared.kesto")), boxBytes);
    kestoAwait(box->put(2, QString("still mine")));
    EXPECT_EQ(box->length(), 2);
}

// Closing the store while a box is still being opened (a quit during the start) closes that box
// once its opening ends: nothing of it stays open, and its lock is gone.
TEST_F(BoxFaults, ClosingTheStoreWhileABoxOpensClosesItOnceOpen)
{
    writeFrames("slow", {"one", "two"});
    useFaultyOps();
    // The delay of 300 ms holds the opening at the box file, so the close 50 ms later arrives in
    // the middle of it.
    ops->fault = [](const QString &op, const QString &path) {
        if (op == QLatin1String("open") && path.endsWith(QLatin1String("slow.kesto")))
            QThread::msleep(300);
        return 0;
    };
    QFuture<std::shared_ptr<Box<QString>>> opening = kesto->openBox<QString>("slow");
    QThread::msleep(50);
    ASSERT_FALSE(opening.isFinished()) << "the opening is under way";
    kestoAwait(kesto->close());
    ASSERT_TRUE(opening.isFinished()) << "the close waited for the opening";
    // The opening still delivers a box and not an error, but one that is already closed.
    auto box = opening.result();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(kesto->isBoxOpen("slow"));
    EXPECT_FALSE(QFile::exists(file("slow.lock")));
    // The file is whole: the box opens again with its values.
    restart();
    auto again = open<QString>("slow");
    EXPECT_EQ(again->get(1).value(), "two");
}

// A compaction that keeps failing (here its rename, on a full disk) is tried once, reported once,
// and not tried again at every write, each try copying the whole box; the writes go on. Once the
// obsolete frames have doubled it is tried again, and then it can succeed.
TEST_F(BoxFaults, AFailedCompactionBacksOffAndIsReportedOnce)
{
    useFaultyOps();
    std::atomic<bool> full = true;
    std::atomic<int> attempts = 0;
    ops->fault = [&](const QString &op, const QString &path) {
        // Each try starts by opening the .kestoc file, so counting those openings counts the
        // tries, failed or not.
        if (op == "open" && path.endsWith(".kestoc"))
            ++attempts;
        return op == "rename" && path.endsWith(".kestoc") && full ? ENOSPC : 0;
    };
    // The listener may be called on another thread than the test's, so the list is used under this
    // lock.
    std::mutex reported;
    QList<KestoProblem> problems;
    kesto->setProblemListener([&](const KestoProblem &p) {
        std::lock_guard lock(reported);
        problems.append(p);
    });
    auto box = open<QString>("full");
    int writes = 0;
    auto put = [&] {
        // Put number i writes the value "v" and i to key i % 10, so the live keys stay at ten and
        // each further put makes one more frame obsolete.
        const int i = writes++;
        return futureError(box->put(i % 10, QString("v%1").arg(i)));
    };
    // Ten live keys; the 62nd put leaves 61 obsolete frames and asks for a compaction.
    while (attempts == 0 && writes < 200)
        ASSERT_EQ(put(), QString());
    ASSERT_EQ(attempts, 1);
    EXPECT_FALSE(QFile::exists(file("full.kestoc")));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(put(), QString()) << "a write succeeds whatever the compaction did";
    EXPECT_EQ(attempts, 1) << "no copy of the whole box at every write";
    {
        std::lock_guard lock(reported);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].box, "full");
        // The hook's ENOSPC has to reach the listener as a full disk and not just as a failure.
        EXPECT_TRUE(problems[0].diskFull);
        EXPECT_TRUE(problems[0].message.contains("full.kesto")) << problems[0].message.toStdString();
    }

    // Space again: once the obsolete frames have doubled, the next try runs and succeeds.
    full = false;
    const qint64 sizeBefore = QFileInfo(file("full.kesto")).size();
    // The bound keeps the test from looping forever should the second try never come.
    while (attempts == 1 && writes < 400)
        ASSERT_EQ(put(), QString());
    EXPECT_EQ(attempts, 2);
    EXPECT_LT(QFileInfo(file("full.kesto")).size(), sizeBefore);
    // The loop ends with the put that brought the second try, so no later overwrite has added
    // obsolete frames.
    EXPECT_EQ(box->keystore().deletedEntries(), 0);
    {
        std::lock_guard lock(reported);
        // The count is still one: the compaction that worked adds no report.
        EXPECT_EQ(problems.size(), 1);
    }
    const int written = writes;
    kestoAwait(box->close());
    restart();
    auto again = open<QString>("full");
    ASSERT_EQ(again->length(), 10);
    for (int k = 0; k < 10; ++k) {
        int last = written - 1;
        // Steps back to the last put that went to key k. With 123 puts and k = 5 it starts at 122
        // and stops at 115, so v115 is expected.
        while (last % 10 != k)
            --last;
        EXPECT_EQ(again->get(k).value(), QString("v%1").arg(last)) << k;
    }
}

// Each recovery keeps the tail it cuts off in a file of its own: a second damaged tail never
// replaces the first one's bytes.
TEST_F(BoxFaults, EveryRecoveredTailIsKept)
{
    writeFrames("twice", {"one", "two"});
    const QByteArray good = readFileBytes(file("twice.kesto"));
    const QByteArray firstTail("\x13\x37\xde\xad\xbe\xef\x00\x01\x02\x03", 10);
    writeFileBytes(file("twice.kesto"), good + firstTail);
    {
        auto box = open<QString>("twice");
        EXPECT_EQ(box->length(), 2);
        // A good write between the two damages makes the second tail start at another place than
        // the first.
        kestoAwait(box->put(2, QString("three")));
        kestoAwait(box->close());
    }
    const QByteArray afterPut = readFileBytes(file("twice.kesto"));
    // Four bytes and the five of " torn" make nine. The length is given because of the zero bytes
    // among them.
    const QByteArray secondTail("\x0f\x00\x00\x00 torn", 9);
    writeFileBytes(file("twice.kesto"), afterPut + secondTail);
    {
        auto box = open<QString>("twice");
        EXPECT_EQ(box->length(), 3);
        EXPECT_EQ(box->get(2).value(), "three");
        kestoAwait(box->close());
    }
    // The first tail keeps the plain name and the next one gets a number, starting at 2.
    EXPECT_EQ(readFileBytes(file("twice.kestotail")), firstTail);
    EXPECT_EQ(readFileBytes(file("twice.kestotail.2")), secondTail);
    EXPECT_EQ(readFileBytes(file("twice.kesto")), afterPut);
    EXPECT_EQ(QDir(dir.path()).entryList({"twice.kestotail*"}, QDir::Files).size(), 2);
}

// A box opened again while its close is still under way in this process waits for the close,
// then opens from the file: the close, not another process, holds the lock.
TEST_F(BoxFaults, ReopeningWhileTheCloseIsUnderWayWaitsForIt)
{
    useFaultyOps();
    // closing tells the test that the close has reached its lock, letGo lets that close go on, and
    // touched records an opening that came too early.
    QSemaphore closing, letGo, touched;
    std::atomic<bool> hold = true, held = false;
    ops->fault = [&](const QString &op, const QString &path) {
        // The exchange comes last, so an unlink of another file does not use it up. It lets just
        // the first unlink of this lock block, and the close at the end of the test runs through.
        if (op == "unlink" && path.endsWith("again.lock") && hold.exchange(false)) {
            held = true;
            closing.release();
            letGo.acquire();
            held = false;
        } else if (op == "open" && path.endsWith("again.lock") && held) {
            touched.release(); // an opening reached for the lock the close still holds
        }
        return 0;
    };
    auto box = open<QString>("again");
    kestoAwait(box->put(1, QString("kept")));
    QFuture<void> closed = box->close();
    ASSERT_TRUE(closing.tryAcquire(1, 30000)) << "the close is holding the lock";
    QFuture<std::shared_ptr<Box<QString>>> reopening = kesto->openBox<QString>("again");
    // The name differs only in case and still means the same box, so this call has to join the
    // waiting opening.
    QFuture<std::shared_ptr<Box<QString>>> joining = kesto->openBox<QString>("Again");
    // An opening that went ahead would reach for the lock at once: give it the chance to.
    EXPECT_FALSE(touched.tryAcquire(1, 500)) << "the opening went ahead of the close";
    EXPECT_FALSE(reopening.isFinished()) << "it waits for the close";
    letGo.release();
    kestoAwait(closed);
    auto again = kestoAwait(reopening);
    ASSERT_TRUE(again);
    // The closed box is not brought back to life: the reopening gives a new object, filled from
    // the file.
    EXPECT_NE(again.get(), box.get());
    EXPECT_EQ(kestoAwait(joining).get(), again.get()) << "one opening for both";
    EXPECT_TRUE(again->isOpen());
    EXPECT_EQ(again->get(1).value(), "kept");
    kestoAwait(again->put(2, QString("more")));
    // The lock now belongs to the new box, and the end of the old close must not have taken it
    // away.
    EXPECT_TRUE(QFile::exists(file("again.lock")));
    kestoAwait(again->close());
    EXPECT_FALSE(QFile::exists(file("again.lock")));
}

// A box closed without waiting tells its store when it has let go of its files: the store's close,
// and dropping the store, wait for that close too, or the box's close task would reach a store
// already gone.
TEST_F(BoxFaults, TheStoreWaitsForABoxStillClosing)
{
    // Each round needs a new store, as the previous one was closed or dropped, and semaphores of
    // its own for the hook.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropping the store" : "closing the store");
        useFaultyOps();
        QSemaphore closing, letGo;
        std::atomic<bool> hold = true;
        ops->fault = [&](const QString &op, const QString &path) {
            if (op == "unlink" && path.endsWith("closing.lock") && hold.exchange(false)) {
                closing.release();
                letGo.acquire();
            }
            return 0;
        };
        auto box = open<QString>("closing");
        kestoAwait(box->put(1, QString("kept")));
        QFuture<void> closed = box->close();
        ASSERT_TRUE(closing.tryAcquire(1, 30000)) << "the box's close is under way";

        std::atomic<bool> storeDone = false;
        // The close or drop runs on its own thread because it is expected to block until letGo is
        // released, which this thread has to do.
        std::thread closer([&] {
            if (drop)
                kesto.reset();
            else
                kestoAwait(kesto->close());
            storeDone = true;
        });
        QThread::msleep(300);
        // After 300 ms the store must still be waiting, since the box's close is held at its lock.
        EXPECT_FALSE(storeDone) << "the store went ahead of the box's close";
        letGo.release();
        closer.join();
        // The box let go of its lock before it told the store; its own future completes just after.
        EXPECT_FALSE(QFile::exists(file("closing.lock")));
        kestoAwait(closed);
        restart();
        EXPECT_EQ(open<QString>("closing")->get(1).value(), "kept");
    }
}

// Another program cuts the box file while the box is open (here to half its length, through the
// file system as `truncate` does). A later write must not be told it was written and then be
// missing at the next opening: it fails where the caller sees it, and the reopened box holds
// exactly the whole frames before the cut and takes writes again.
TEST_F(BoxFaults, AWriteAfterAnotherProgramCutTheFileIsNeverAcknowledgedAndLost)
{
    struct Case
    {
        const char *name;
        std::function<QList<QFuture<void>>(Box<QString> &)> write; // writes keys 10 to 12
    };
    const Case cases[] = {
        {"three puts",
         [](Box<QString> &box) {
             QList<QFuture<void>> puts;
             for (int k = 10; k < 13; ++k)
                 puts << box.put(k, QStringLiteral("after the cut %1").arg(k));
             return puts;
         }},
        {"one batch",
         [](Box<QString> &box) {
             QList<std::pair<KestoKey, std::optional<QString>>> batch;
             for (int k = 10; k < 13; ++k)
                 batch.append({KestoKey(k), QStringLiteral("after the cut %1").arg(k)});
             return QList<QFuture<void>>{box.putAll(batch)};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case, 0 or 1, becomes part of the name, so the two cases use separate
        // files.
        const QString name = QStringLiteral("cut") + QString::number(&c - cases);
        const QList<qint64> ends = writeFrames(name, {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"});
        const QString path = file(name + ".kesto");
        const qint64 half = QFileInfo(path).size() / 2;
        // Counts the frames that survive the cut. Ten frames of 30 bytes, say, would give a size
        // of 300, a half of 150 and five whole frames.
        const int whole = int(std::count_if(ends.begin(), ends.end(), [&](qint64 end) { return end <= half; }));
        {
            auto box = open<QString>(name);
            ASSERT_EQ(box->length(), 10);
            // The cut goes to the file by its path and not through the store, so the open box is
            // not told of it.
            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), half), 0);
            QStringList errors;
            for (const QFuture<void> &write : c.write(*box))
                errors << futureError(write);
            for (const QString &error : errors)
                EXPECT_TRUE(error.contains(QStringLiteral("cut"))) << "acknowledged, or failed for another reason: "
                                                                     << error.toStdString();
            // A refused put must not stay readable in memory, or the caller would see a value that
            // the next opening does not have.
            EXPECT_FALSE(box->containsKey(10)) << "memory keeps no value the file refused";
            kestoAwait(box->close());
        }
        auto again = open<QString>(name);
        EXPECT_EQ(again->length(), whole);
        // Keys below whole were in front of the cut. The rest up to 9 were cut off, and 10 to 12
        // were refused, so none of those may appear.
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ(again->containsKey(k), k < whole) << k;
        kestoAwait(again->put(20, QString("after the reopen")));
        kestoAwait(again->close());
        EXPECT_EQ(open<QString>(name)->get(20).value(), "after the reopen");
    }
}

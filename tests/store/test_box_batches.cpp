#include "store_test_util.h"
#include "test_file_ops.h"
#include "test_records.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct NotRegistered
{
    int x = 0;
};

// Values large enough that a batch of them passes through the file in several pieces and frames
// straddle the reader's buffer; the last one is larger than that buffer.
QList<std::pair<KestoKey, KestoValue>> largeBatch(int first = 0)
{
    QList<std::pair<KestoKey, KestoValue>> batch;
    for (int i = 0; i < 30; ++i)
        batch.append({first + i, QString("%1:").arg(first + i) + QString(u'\u0633').repeated(60000 + 997 * i)});
    batch.append({first + 30, QString("z").repeated(3 << 20)});
    return batch;
}

} // namespace

class BoxBatches : public StoreFixture
{
protected:
    std::shared_ptr<TestFileOps> ops = std::make_shared<TestFileOps>();
};

TEST_F(BoxBatches, LargeBatchReopensWholeAndTornCopiesKeepTheWholeFrames)
{
    const auto batch = largeBatch();
    QList<qint64> ends;
    {
        auto box = open<KestoValue>("big");
        kestoAwait(box->put(1000, QString("before")));
        kestoAwait(box->putAllValues(batch));
        for (const auto &f : box->keystore().frames())
            ends.append(f->offset + f->length);
        std::sort(ends.begin(), ends.end());
        kestoAwait(box->close());
    }
    const QByteArray full = readFileBytes(file("big.kesto"));
    ASSERT_EQ(full.size(), ends.last());
    {
        auto box = open<KestoValue>("big");
        ASSERT_EQ(box->length(), batch.size() + 1);
        for (const auto &[key, value] : batch)
            ASSERT_TRUE(box->getValue(key) == value) << key.toString().toStdString();
        kestoAwait(box->close());
    }

    // Cuts inside the first frame of the batch, across the reader's buffer, inside the frame
    // larger than the buffer and one byte short of the end.
    for (const qint64 cut : {ends[0] + 3, qint64(1 << 20) + 5, ends[ends.size() - 2] + (1 << 20), full.size() - 1}) {
        SCOPED_TRACE(cut);
        writeFileBytes(file("big.kesto"), full.left(cut));
        QFile::remove(file("big.kestotail"));
        auto box = open<KestoValue>("big");
        const qsizetype whole = std::count_if(ends.begin(), ends.end(), [&](qint64 e) { return e <= cut; });
        EXPECT_EQ(box->length(), whole);
        EXPECT_EQ(QFileInfo(file("big.kesto")).size(), ends[whole - 1]);
        EXPECT_EQ(readFileBytes(file("big.kestotail")), full.mid(ends[whole - 1], cut - ends[whole - 1]));
        EXPECT_EQ(box->getValue(1000).toString(), "before");
        for (int i = 0; i + 1 < whole; ++i)
            ASSERT_TRUE(box->getValue(batch[i].first) == batch[i].second) << i;
        kestoAwait(box->close());
    }
}

TEST_F(BoxBatches, LargeBatchFailingPartWayChangesNothing)
{
    struct Case
    {
        const char *name;
        bool failSecondPiece; // else the last value cannot be encoded
    };
    for (const Case &c : {Case{"write of the second piece fails", true}, Case{"a late value has no adapter", false}}) {
        SCOPED_TRACE(c.name);
        restart(std::make_shared<BackendManager>(ops));
        QFile::remove(file("part.kesto"));
        int boxWrites = 0;
        ops->partialWrites = true;
        ops->fault = [&](const QString &op, const QString &path) {
            return op == "pwrite" && path.endsWith("part.kesto") && ++boxWrites == 4 && c.failSecondPiece ? ENOSPC : 0;
        };
        auto box = open<KestoValue>("part");
        kestoAwait(box->put(0, QString("old zero")));
        kestoAwait(box->put(5000, QString("untouched")));
        const qint64 size = QFileInfo(file("part.kesto")).size();

        auto batch = largeBatch();
        if (!c.failSecondPiece)
            batch.append({4000, KestoValue::fromObject(std::make_shared<NotRegistered>())});
        const QString error = futureError(box->putAllValues(batch));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(box->length(), 2);
        EXPECT_EQ(box->getValue(0).toString(), "old zero");
        EXPECT_EQ(QFileInfo(file("part.kesto")).size(), size);

        kestoAwait(box->put(1, QString("after")));
        kestoAwait(box->close());
        auto again = open<KestoValue>("part");
        EXPECT_EQ(again->length(), 3);
        EXPECT_EQ(again->getValue(0).toString(), "old zero");
        EXPECT_EQ(again->getValue(1).toString(), "after");
        EXPECT_EQ(again->getValue(5000).toString(), "untouched");
        kestoAwait(again->close());
        ops->fault = nullptr;
    }
}

// A batch of many small frames is encoded on every core from its start, beside the checks and the
// change of memory: it reaches the file whole, or fails and changes nothing.
TEST_F(BoxBatches, ManySmallFramesGoWholeOrNotAtAll)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    struct Case
    {
        const char *name;
        int badAt; // -1: none; else the frame with no adapter, or the object given a second key
        bool twoKeys;
        int count = 3000;
    };
    const Case cases[] = {
        {"written whole", -1, false},
        {"a late value has no adapter", 2990, false},
        {"the first value has no adapter", 0, false},
        {"a late object given a second key", 2995, true},
        // More pieces than the helpers may run ahead of the file.
        {"many pieces written whole", -1, false, 60000},
        {"many pieces, a late value has no adapter", 59000, false, 60000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        kesto->registerAdapter(TestNoteAdapter(0));
        QFile::remove(file("many.kesto"));
        auto box = open<KestoValue>("many");
        kestoAwait(box->put(100000, QString("untouched")));
        const qint64 size = QFileInfo(file("many.kesto")).size();
        QList<std::pair<KestoKey, KestoValue>> batch;
        const auto shared = std::make_shared<TestNote>(1, "shared");
        for (int i = 0; i < c.count; ++i) {
            if (i == c.badAt && !c.twoKeys)
                batch.append({i, KestoValue::fromObject(std::make_shared<NotRegistered>())});
            else if (c.twoKeys && (i == 10 || i == c.badAt))
                batch.append({i, KestoValue::fromObject(shared)});
            else
                batch.append({i, i % 3 == 0 ? KestoValue(QString("value %1").arg(i)) : KestoValue(qint64(i) * 7)});
        }
        const QString error = futureError(box->putAllValues(batch));
        if (c.badAt < 0) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(box->length(), c.count + 1);
        } else {
            EXPECT_FALSE(error.isEmpty());
            if (c.twoKeys)
                EXPECT_TRUE(error.startsWith("The same instance of an KestoObject cannot be stored with two different keys"))
                    << error.toStdString();
            EXPECT_EQ(box->keys(), (QList<KestoKey>{100000}));
            EXPECT_EQ(QFileInfo(file("many.kesto")).size(), size);
            EXPECT_FALSE(shared->isInBox());
        }
        kestoAwait(box->close());
        EXPECT_FALSE(futureError(box->putAllValues(batch)).isEmpty()) << "a closed box refuses the batch";
        auto again = open<KestoValue>("many");
        ASSERT_EQ(again->length(), c.badAt < 0 ? c.count + 1 : 1);
        EXPECT_EQ(again->getValue(100000).toString(), "untouched");
        if (c.badAt < 0)
            for (const auto &[key, value] : batch)
                ASSERT_TRUE(again->getValue(key) == value) << key.toString().toStdString();
        kestoAwait(again->close());
    }
}

// One object under two keys of one batch is refused before anything changes, whether the object
// is new or already stored; memory and the file agree afterwards.
TEST_F(BoxBatches, BatchGivingOneObjectTwoKeysChangesNothing)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    auto box = open<TestNote>("twice");
    auto stored = std::make_shared<TestNote>(1, "stored");
    kestoAwait(box->put(1, stored));
    kestoAwait(box->put(2, std::make_shared<TestNote>(2, "two")));
    const qint64 size = QFileInfo(file("twice.kesto")).size();

    struct Case
    {
        const char *name;
        std::shared_ptr<TestNote> object;
        KestoKey first, second;
    };
    const auto fresh = std::make_shared<TestNote>(9, "fresh");
    for (const Case &c : {Case{"a new object", fresh, 3, 4}, Case{"a new object over stored keys", fresh, 2, 1},
                          Case{"a stored object under its own key and another", stored, 1, 5}}) {
        SCOPED_TRACE(c.name);
        const QString error = futureError(box->putAll({{7, std::make_shared<TestNote>(7, "seven")},
                                                       {c.first, c.object},
                                                       {c.second, c.object}}));
        EXPECT_TRUE(error.startsWith("The same instance of an KestoObject cannot be stored with two different keys")) << error.toStdString();
        EXPECT_EQ(box->keys(), (QList<KestoKey>{1, 2}));
        EXPECT_EQ(box->get(1), stored);
        EXPECT_EQ(box->get(2)->text, "two");
        EXPECT_TRUE(stored->isInBox());
        EXPECT_FALSE(fresh->isInBox());
        EXPECT_EQ(QFileInfo(file("twice.kesto")).size(), size);
    }
    // The same object twice under one key is one value, as before.
    kestoAwait(box->putAll({{6, fresh}, {6, fresh}}));
    EXPECT_EQ(box->get(6), fresh);

    kestoAwait(box->close());
    restart();
    kesto->registerAdapter(TestNoteAdapter(0));
    auto again = open<TestNote>("twice");
    EXPECT_EQ(again->keys(), (QList<KestoKey>{1, 2, 6}));
    EXPECT_EQ(again->get(1)->text, "stored");
    EXPECT_EQ(again->get(6)->text, "fresh");
}

// With two objects each given two keys, the error names the pair a frame-by-frame pass meets
// first, whichever object that is.
TEST_F(BoxBatches, TheFirstObjectGivenTwoKeysInBatchOrderIsReported)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    auto box = open<TestNote>("first");
    const auto a = std::make_shared<TestNote>(1, "a");
    const auto b = std::make_shared<TestNote>(2, "b");
    const struct
    {
        QList<std::pair<KestoKey, std::shared_ptr<TestNote>>> batch;
        const char *keys;
    } cases[] = {
        {{{1, a}, {2, b}, {3, b}, {4, a}}, "(\"2\" and \"3\")"},
        {{{1, a}, {2, b}, {4, a}, {3, b}}, "(\"1\" and \"4\")"},
        {{{2, b}, {1, a}, {2, b}, {1, a}, {5, b}, {6, a}}, "(\"2\" and \"5\")"},
    };
    for (const auto &c : cases) {
        const QString error = futureError(box->putAll(c.batch));
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.keys) + ".")) << error.toStdString();
        EXPECT_TRUE(box->isEmpty());
    }
}

TEST_F(BoxBatches, WritesFromSeveralThreadsReopenAsMemoryHasThem)
{
    auto box = open<KestoValue>("threads");
    constexpr int kThreads = 3, kPuts = 1500;
    std::vector<std::thread> threads;
    std::vector<QFuture<void>> last(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPuts; ++i) {
                if (i % 100 == 99)
                    last[t] = box->putAllValues({{i % 40, QString("t%1 batch %2").arg(t).arg(i)}, {40 + t, i}});
                else
                    last[t] = box->putValue(i % 40, QString("t%1 put %2").arg(t).arg(i));
            }
        });
    }
    for (auto &th : threads)
        th.join();
    for (auto &f : last)
        kestoAwait(f);
    QList<KestoValue> inMemory = box->valueList();
    kestoAwait(box->close());
    auto again = open<KestoValue>("threads");
    EXPECT_EQ(again->keys().size(), 40 + kThreads);
    EXPECT_TRUE(again->valueList() == inMemory);
}

// A put finding the box idle is written by its own thread; puts made while that write is on disk
// join one group and reach the file in one more write. The grouped file reads back as the same
// puts written one at a time, and a failed group write fails every future of the group and leaves
// memory and file as they were before the group.
TEST_F(BoxBatches, PutsMadeDuringAWriteGoInOneWriteOrFailTogether)
{
    for (const bool failGroup : {false, true}) {
        SCOPED_TRACE(failGroup ? "the group's write fails" : "the group's write succeeds");
        restart(std::make_shared<BackendManager>(ops));
        QFile::remove(file("grouped.kesto"));
        std::mutex m;
        std::condition_variable cv;
        bool inFirstWrite = false, releaseFirstWrite = false;
        int boxWrites = 0;
        ops->fault = [&](const QString &op, const QString &path) {
            if (op != "pwrite" || !path.endsWith("grouped.kesto"))
                return 0;
            std::unique_lock lock(m);
            const int write = ++boxWrites;
            if (write == 2) {
                inFirstWrite = true;
                cv.notify_all();
                cv.wait(lock, [&] { return releaseFirstWrite; });
            }
            return write == 3 && failGroup ? ENOSPC : 0;
        };
        auto box = open<KestoValue>("grouped");
        kestoAwait(box->putValue(0, QString("before")));

        QFuture<void> first;
        std::thread writer([&] { first = box->putValue(1, QString("first")); });
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return inFirstWrite; });
        }
        std::vector<QFuture<void>> grouped;
        for (int i = 0; i < 20; ++i)
            grouped.push_back(i % 5 == 4 ? box->putAllValues({{i % 3, QString("batch %1").arg(i)}, {100 + i, i}})
                                         : box->putValue(i % 3, QString("group %1").arg(i)));
        grouped.push_back(box->deleteKey(0));
        const QList<KestoValue> whileWriting = box->valueList();
        {
            std::lock_guard lock(m);
            releaseFirstWrite = true;
        }
        cv.notify_all();
        writer.join();
        EXPECT_TRUE(futureError(first).isEmpty());
        for (auto &f : grouped)
            EXPECT_EQ(futureError(f).isEmpty(), !failGroup);
        EXPECT_EQ(boxWrites, 3);
        if (failGroup) {
            EXPECT_EQ(box->keys(), (QList<KestoKey>{0, 1}));
            EXPECT_EQ(box->getValue(0).toString(), "before");
            EXPECT_EQ(box->getValue(1).toString(), "first");
        } else {
            EXPECT_TRUE(box->valueList() == whileWriting);
        }
        const QList<KestoValue> inMemory = box->valueList();
        const QList<KestoKey> keys = box->keys();
        kestoAwait(box->close());
        ops->fault = nullptr;

        // The same puts one at a time, each awaited, make the same file.
        QFile::remove(file("single.kesto"));
        auto single = open<KestoValue>("single");
        kestoAwait(single->putValue(0, QString("before")));
        kestoAwait(single->putValue(1, QString("first")));
        if (!failGroup) {
            for (int i = 0; i < 20; ++i)
                kestoAwait(i % 5 == 4 ? single->putAllValues({{i % 3, QString("batch %1").arg(i)}, {100 + i, i}})
                                      : single->putValue(i % 3, QString("group %1").arg(i)));
            kestoAwait(single->deleteKey(0));
        }
        kestoAwait(single->close());
        EXPECT_EQ(readFileBytes(file("grouped.kesto")), readFileBytes(file("single.kesto")));

        auto again = open<KestoValue>("grouped");
        EXPECT_EQ(again->keys(), keys);
        EXPECT_TRUE(again->valueList() == inMemory);
        kestoAwait(again->close());
    }
}

// A put made on the UI thread never writes the file itself, so a stalled disk never holds the
// window: the box's executor writes it, with the same future. Other threads still write their own
// puts when the box is idle, and the file takes the puts of every thread in the order memory did.
TEST_F(BoxBatches, PutsOfTheUiThreadGoThroughTheExecutorInOrder)
{
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread()) << "the tests run on the UI thread";
    restart(std::make_shared<BackendManager>(ops));
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::thread::id> writers;
    bool stall = false, stalled = false;
    ops->fault = [&](const QString &op, const QString &path) {
        if (op != "pwrite" || !path.endsWith("ui.kesto"))
            return 0;
        std::unique_lock lock(m);
        writers.push_back(std::this_thread::get_id());
        if (stall) {
            stalled = true;
            cv.notify_all();
            // Bounded, so a put that wrongly waits here ends and fails the test instead of hanging it.
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return !stall; });
        }
        return 0;
    };
    const auto writersSoFar = [&] {
        std::lock_guard lock(m);
        return writers;
    };
    auto box = open<KestoValue>("ui");
    const std::thread::id ui = std::this_thread::get_id();

    // An idle box: the UI thread's put is written on another thread, another thread's by itself.
    kestoAwait(box->putValue(0, QString("ui")));
    ASSERT_EQ(writersSoFar().size(), 1u);
    EXPECT_NE(writersSoFar()[0], ui);
    // The executor may still be letting the first write go when its future is fulfilled; a put
    // meeting it that moment queues behind it. One of a few spaced puts finds it idle.
    bool byItself = false;
    for (int attempt = 0; attempt < 20 && !byItself; ++attempt) {
        std::thread::id other;
        std::thread([&] {
            other = std::this_thread::get_id();
            kestoAwait(box->putValue(1, QString("other")));
        }).join();
        byItself = writersSoFar().back() == other;
        if (!byItself)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(byItself) << "another thread's put on an idle box is written by that thread";
    const size_t idleWrites = writersSoFar().size();

    // A stalled disk: the UI thread's put comes back at once and its future waits; a put of another
    // thread made after it, and a later one of the UI thread, follow it into the file.
    {
        std::lock_guard lock(m);
        stall = true;
    }
    QFuture<void> first = box->putValue(2, QString("ui first"));
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return stalled; }));
    }
    EXPECT_FALSE(first.isFinished()) << "the UI thread waited for the disk";
    QFuture<void> second;
    std::thread([&] { second = box->putValue(2, QString("other second")); }).join();
    QFuture<void> third = box->putValue(3, QString("ui third"));
    EXPECT_EQ(box->getValue(2).toString(), "other second");
    EXPECT_FALSE(second.isFinished());
    EXPECT_FALSE(third.isFinished());
    {
        std::lock_guard lock(m);
        stall = false;
    }
    cv.notify_all();
    for (auto &f : {first, second, third})
        EXPECT_TRUE(futureError(f).isEmpty());
    const auto all = writersSoFar();
    ASSERT_GE(all.size(), idleWrites + 1);
    for (size_t i = idleWrites; i < all.size(); ++i)
        EXPECT_NE(all[i], ui) << "write " << i;

    const QList<KestoValue> inMemory = box->valueList();
    kestoAwait(box->close());
    ops->fault = nullptr;
    auto again = open<KestoValue>("ui");
    EXPECT_TRUE(again->valueList() == inMemory);
    EXPECT_EQ(again->getValue(2).toString(), "other second");
    EXPECT_EQ(again->getValue(3).toString(), "ui third");
    kestoAwait(again->close());
}

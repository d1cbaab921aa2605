#include "store/box/keystore.h"
#include "store_test_util.h"

#include <map>
#include <random>

namespace {
FramePtr put(const KestoKey &k, const KestoValue &v) { return std::make_shared<Frame>(k, v); }
FramePtr del(const KestoKey &k) { return std::make_shared<Frame>(Frame::deletion(k)); }
} // namespace

TEST(Keystore, OrderCountersAndEvents)
{
    Keystore ks;
    QList<BoxEvent> events;
    ks.onChange = [&](const BoxEvent &e) { events.append(e); };
    EXPECT_EQ(ks.autoIncrement(), 0);
    for (const KestoKey &k : {KestoKey(3), KestoKey("b"), KestoKey(1), KestoKey("a")})
        ks.insert(put(k, KestoValue(k.toString())));
    QStringList order;
    for (const auto &v : ks.getValues())
        order << v.toString();
    EXPECT_EQ(order, (QStringList{"1", "3", "a", "b"}));

    ks.insert(put(10, KestoValue(1)));
    EXPECT_EQ(ks.autoIncrement(), 11);

    events.clear();
    ks.insert(put(10, KestoValue(2)));
    EXPECT_EQ(ks.deletedEntries(), 1);
    ks.insert(del(10));
    EXPECT_EQ(ks.deletedEntries(), 2);
    ks.insert(del(10)); // absent: nothing
    EXPECT_EQ(ks.deletedEntries(), 2);
    EXPECT_EQ(events.size(), 2);
    EXPECT_TRUE(events[1].deleted);
}

TEST(Keystore, CancelRestoresThroughPendingTransactions)
{
    Keystore ks;
    const FramePtr f0 = put("k", KestoValue("f0"));
    ks.insert(f0, false);

    const FramePtr a = put("k", KestoValue("A"));
    const FramePtr b = put("k", KestoValue("B"));
    ASSERT_TRUE(ks.beginTransaction({a}));
    ASSERT_TRUE(ks.beginTransaction({b}));
    ks.cancelTransaction(); // A failed while B is pending
    EXPECT_EQ(ks.get("k"), b);
    ASSERT_EQ(ks.pendingTransactions().size(), 1u);
    EXPECT_EQ(ks.pendingTransactions().front().deleted.value("k"), f0);
    ks.cancelTransaction(); // then B failed too
    EXPECT_EQ(ks.get("k"), f0);

    // A new key whose batch fails is removed again, with a deletion event.
    QList<BoxEvent> events;
    ks.onChange = [&](const BoxEvent &e) { events.append(e); };
    ASSERT_TRUE(ks.beginTransaction({put(7, KestoValue(1))}));
    ks.cancelTransaction();
    EXPECT_FALSE(ks.containsKey(7));
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events.last().deleted);

    // A batch that only deletes absent keys queues nothing.
    EXPECT_FALSE(ks.beginTransaction({del(99)}));
    EXPECT_FALSE(ks.beginTransaction({}));

    // A failed delete brings the frame back; committing keeps the change.
    ASSERT_TRUE(ks.beginTransaction({del("k")}));
    ks.cancelTransaction();
    EXPECT_EQ(ks.get("k"), f0);
    ASSERT_TRUE(ks.beginTransaction({del("k")}));
    ks.commitTransaction();
    EXPECT_FALSE(ks.containsKey("k"));
    EXPECT_TRUE(ks.pendingTransactions().empty());
}

// Two overlapping batches, each cancelled in turn, for batches small enough to keep their replaced
// frames in a list and large enough to hash them: every key ends where it started, and the second
// batch's bookkeeping holds what the first one replaced.
TEST(Keystore, CancelledOverlappingBatchesRestoreEveryKey)
{
    for (const int keys : {4, 40}) {
        SCOPED_TRACE(keys);
        Keystore ks;
        std::vector<FramePtr> original;
        for (int k = 0; k < keys; ++k) {
            original.push_back(put(k, KestoValue(QString("old %1").arg(k))));
            ks.insert(original.back(), false);
        }
        // The first batch rewrites every key (one of them twice), deletes one and adds two.
        std::vector<FramePtr> first;
        for (int k = 0; k < keys; ++k)
            first.push_back(put(k, KestoValue(QString("first %1").arg(k))));
        first.push_back(put(1, KestoValue("first 1 again")));
        first.push_back(del(0));
        first.push_back(put(keys, KestoValue("new in first")));
        first.push_back(put(keys + 1, KestoValue("new in first")));
        // The second rewrites every other key and the first batch's new key, and deletes one.
        std::vector<FramePtr> second;
        for (int k = 0; k < keys; k += 2)
            second.push_back(put(k, KestoValue(QString("second %1").arg(k))));
        second.push_back(put(keys, KestoValue("second over new")));
        second.push_back(del(3));
        ASSERT_TRUE(ks.beginTransaction(first));
        ASSERT_TRUE(ks.beginTransaction(second));

        ks.cancelTransaction();
        for (int k = 0; k < keys; ++k) {
            if (k == 3)
                EXPECT_FALSE(ks.containsKey(k));
            else if (k % 2 == 0)
                EXPECT_EQ(ks.get(k)->value().toString(), QString("second %1").arg(k)) << k;
            else
                EXPECT_EQ(ks.get(k), original[size_t(k)]) << k;
        }
        EXPECT_EQ(ks.get(keys)->value().toString(), "second over new");
        EXPECT_FALSE(ks.containsKey(keys + 1));
        ASSERT_EQ(ks.pendingTransactions().size(), 1u);
        const ReplacedFrames &handed = ks.pendingTransactions().front().deleted;
        for (int k = 0; k < keys; k += 2)
            EXPECT_EQ(handed.value(k), original[size_t(k)]) << k;
        EXPECT_EQ(handed.value(3), original[3]);
        EXPECT_FALSE(handed.contains(keys));

        ks.cancelTransaction();
        EXPECT_EQ(ks.length(), keys);
        for (int k = 0; k < keys; ++k)
            EXPECT_EQ(ks.get(k), original[size_t(k)]) << k;
        EXPECT_TRUE(ks.pendingTransactions().empty());
    }
}

TEST(Keystore, SkipListStaysWithinTwelveLevels)
{
    IndexableSkipList<KestoKey, int, defaultKeyComparator> list;
    EXPECT_EQ(list.height(), 1);
    for (int i = 0; i < 20000; ++i)
        list.insert(KestoKey((i * 7919) % 20000), i);
    EXPECT_LE(list.height(), 12);
    EXPECT_EQ(list.length(), 20000u);
    int previous = -1;
    bool ordered = true;
    list.forEach([&](const KestoKey &k, int) {
        ordered = ordered && k.toInt() > previous;
        previous = int(k.toInt());
    });
    EXPECT_TRUE(ordered);
    for (int i = 0; i < 20000; i += 2)
        EXPECT_TRUE(list.remove(KestoKey(i)).has_value());
    EXPECT_EQ(list.length(), 10000u);
    EXPECT_FALSE(list.get(KestoKey(4)));
    EXPECT_EQ(*list.get(KestoKey(5)), [] { for (int i = 0; i < 20000; ++i) if ((i * 7919) % 20000 == 5) return i; return -1; }());
}

// Appends past the last key take a short cut, and removals (of the last keys too) must keep it
// right: the list agrees with an ordered map through mixed runs of appends, inserts and removals.
TEST(Keystore, SkipListAgreesWithAnOrderedMapThroughAppendsAndRemovals)
{
    IndexableSkipList<KestoKey, int, defaultKeyComparator> list;
    std::map<qint64, int> model;
    std::minstd_rand random(7);
    qint64 next = 0;
    for (int round = 0; round < 40000; ++round) {
        const unsigned op = random() % 10;
        qint64 key;
        if (op < 5) {
            key = next++; // an append
        } else if (op < 7) {
            key = qint64(random() % quint32(next + 1)); // anywhere
        } else {
            // a removal, often of the largest keys
            key = op == 9 && !model.empty() ? model.rbegin()->first : qint64(random() % quint32(next + 1));
            const bool had = model.erase(key) > 0;
            ASSERT_EQ(list.remove(KestoKey(key)).has_value(), had) << round;
            continue;
        }
        const bool had = model.count(key) > 0;
        model[key] = round;
        ASSERT_EQ(list.insert(KestoKey(key), round).has_value(), had) << round;
    }
    ASSERT_EQ(list.length(), model.size());
    std::vector<std::pair<qint64, int>> walked;
    list.forEach([&](const KestoKey &k, int v) { walked.emplace_back(k.toInt(), v); });
    const std::vector<std::pair<qint64, int>> expected(model.begin(), model.end());
    EXPECT_EQ(walked, expected);
    for (const auto &[k, v] : model)
        ASSERT_EQ(*list.get(KestoKey(k)), v);
    list.clear();
    list.insert(KestoKey(3), 1);
    list.insert(KestoKey(9), 2);
    list.insert(KestoKey(5), 3);
    std::vector<qint64> keys;
    list.forEach([&](const KestoKey &k, int) { keys.push_back(k.toInt()); });
    EXPECT_EQ(keys, (std::vector<qint64>{3, 5, 9}));
}

// The hash beside the list finds every present key and none of the removed ones, for texts and
// integers alike, through removals that move nodes back within their probe runs and through a
// clear.
TEST(Keystore, SkipListFindsExactlyThePresentKeys)
{
    IndexableSkipList<KestoKey, int, defaultKeyComparator> list;
    const auto keyOf = [](int i) { return i % 2 ? KestoKey(QString("text %1").arg(i)) : KestoKey(i * 7); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        constexpr int kKeys = 6000;
        for (int i = 0; i < kKeys; ++i)
            list.insert(keyOf(i), i);
        for (int i = 0; i < kKeys; i += 3)
            ASSERT_TRUE(list.remove(keyOf(i)).has_value()) << i;
        for (int i = 1; i < kKeys; i += 6)
            list.insert(keyOf(i), -i); // replaces
        for (int i = 0; i < kKeys; ++i) {
            const int *v = list.get(keyOf(i));
            if (i % 3 == 0)
                ASSERT_FALSE(v) << i;
            else
                ASSERT_TRUE(v && *v == (i % 6 == 1 ? -i : i)) << i;
        }
        EXPECT_EQ(list.length(), size_t(kKeys - kKeys / 3));
        EXPECT_FALSE(list.get(KestoKey("absent")));
        list.clear();
        EXPECT_FALSE(list.get(keyOf(1)));
    }
}

TEST(Keystore, CompactionTrigger)
{
    struct Case
    {
        qsizetype entries;
        qint64 obsolete;
        bool compact;
    };
    for (const Case &c : {Case{100, 61, true}, Case{100, 60, false}, Case{1000, 150, false}, Case{0, 61, true},
                          Case{0, 60, false}, Case{400, 61, true}, Case{407, 61, false}}) {
        EXPECT_EQ(defaultCompactionStrategy(c.entries, c.obsolete), c.compact) << c.entries << "/" << c.obsolete;
    }
}

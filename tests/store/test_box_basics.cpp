/*
 * Follows one box through puts, a delete, a close and a new store, to show that memory and file
 * agree.
 */
#include "store_test_util.h"

TEST_F(StoreFixture, PutGetDeleteSurviveReopen)
{
    auto box = open<QString>("Entries");
    EXPECT_EQ(box->name(), "entries");
    EXPECT_TRUE(QFile::exists(file("entries.kesto")));
    EXPECT_TRUE(QFile::exists(file("entries.lock")));
    // The future is kept and awaited later, so the read below can come before the write is
    // finished.
    auto f1 = box->put(1, QString("one"));
    auto f2 = box->put("b", QString("bee"));
    // Visible before the write completes.
    EXPECT_EQ(box->get(1).value(), "one");
    kestoAwait(f1);
    kestoAwait(f2);
    kestoAwait(box->put(2, QString("two")));
    kestoAwait(box->deleteKey(1));
    EXPECT_FALSE(box->get(1).has_value());
    kestoAwait(box->close());
    EXPECT_FALSE(QFile::exists(file("entries.lock")));

    restart();
    auto again = open<QString>("entries");
    // Keys 2 and "b" remain; the delete of 1 was stored too.
    EXPECT_EQ(again->length(), 2);
    EXPECT_EQ(again->get(2).value(), "two");
    EXPECT_EQ(again->get("b").value(), "bee");
    EXPECT_FALSE(again->get(1).has_value());
}

/*
 * Drives LeitnerRepositoryImpl over real boxes in a temporary directory, covering Leitner words,
 * saved-word categories and what a caller sees when storage fails. Each test writes through a
 * repository, awaits the futures and reads back. reopen() replaces the services of the fixture, so
 * a new repository is made after it, and what it reads then comes from the box files. Messages
 * shown on failure land in the snack bar recorder of the test object.
 */
#include "data/local/local_store_fixture.h"
#include "data/repository/leitner_repository_impl.h"

namespace {

class LeitnerRepositoryTest : public LocalStoreFixture
{
protected:
    std::unique_ptr<LeitnerRepositoryImpl> repository()
    {
        // The text lookup returns the key itself, so the tests can expect "no_category" and need
        // no translations.
        return std::make_unique<LeitnerRepositoryImpl>(categories, leitner,
                                                       [](const char *key) { return QString::fromUtf8(key); });
    }
    // Built with the test object, before SetUp() runs, so messages shown while the boxes open are
    // recorded too.
    SnackBarRecorder snackBars;
};

TEST_F(LeitnerRepositoryTest, LeitnerWordsAddTwiceAndMoveBetweenSteps)
{
    auto repo = repository();
    const DictionaryEntry run(12, "run");
    awaitFuture(repo->addWordToLeitner(run));
    awaitFuture(repo->addWordToLeitner(run)); // no duplicate check: two words
    auto words = repo->getLeitnerWords();
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0]->step, 1);
    EXPECT_EQ(words[0]->entryId, 12);
    EXPECT_EQ(words[0]->entryTitle, QStringLiteral("run"));

    // A right answer moves the first word up a step.
    LeitnerWord moved = *words[0];
    moved.step = 2;
    // Key 0 belongs to the word added first, so this replaces it and the count stays at two. A new
    // key would have made a third word.
    awaitFuture(leitner->insertOrUpdateAsync(0, moved));

    reopen();
    repo = repository();
    words = repo->getLeitnerWords();
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0]->step, 2);
    EXPECT_EQ(words[1]->step, 1);
}

TEST_F(LeitnerRepositoryTest, CategoriesAddSaveWordsAndDelete)
{
    auto repo = repository();
    awaitFuture(repo->addDefaultSavedWordCategory());
    awaitFuture(repo->addDefaultSavedWordCategory()); // already there: nothing added
    const Result<QString> added = awaitFuture(repo->addSavedWordCategory("verbs"));
    EXPECT_TRUE(added.isSuccess);
    EXPECT_EQ(added.code, 200);
    EXPECT_EQ(added.value, QString());

    auto cats = repo->getSavedWordCategories();
    ASSERT_EQ(cats.size(), 2);
    EXPECT_EQ(cats[0]->name, QStringLiteral("no_category"));
    EXPECT_EQ(cats[0]->viewOrder, 1);
    EXPECT_EQ(cats[1]->viewOrder, 2);

    const DictionaryEntry run(12, "run");
    // The ids are counted from 0, so 1 is "verbs". The unknown 9 is skipped without failing the
    // future, and the word still reaches category 1.
    awaitFuture(repo->addWordToSavedWords({1, 9}, run)); // 9 does not exist
    awaitFuture(repo->addWordToSavedWords({1, 9}, run)); // already saved: nothing added
    // A different entry goes to the default category, so a mix-up of the two lists would show as
    // 12 and 13 changing places.
    awaitFuture(repo->addWordToSavedWords({0}, DictionaryEntry(13, "go")));

    reopen();
    repo = repository();
    cats = repo->getSavedWordCategories();
    ASSERT_EQ(cats.size(), 2);
    ASSERT_EQ(cats[1]->words.size(), 1);
    EXPECT_EQ(cats[1]->words[0].entryId, 12);
    EXPECT_EQ(cats[1]->words[0].entryTitle, QStringLiteral("run"));
    ASSERT_EQ(cats[0]->words.size(), 1);
    EXPECT_EQ(cats[0]->words[0].entryId, 13);

    awaitFuture(repo->deleteSavedWordCategory(1));
    reopen();
    repo = repository();
    cats = repo->getSavedWordCategories();
    ASSERT_EQ(cats.size(), 1);
    EXPECT_EQ(cats[0]->name, QStringLiteral("no_category"));
    EXPECT_TRUE(snackBars.shown.isEmpty());
}

TEST_F(LeitnerRepositoryTest, FailuresAreReportedNotSwallowed)
{
    auto repo = repository();
    // The boxes are closed underneath a live repository, so each call below meets a storage error.
    // Reads answer with an empty list and one snack bar each, which makes two.
    awaitFuture(categoryBox->close());
    awaitFuture(leitnerBox->close());
    EXPECT_TRUE(repo->getSavedWordCategories().isEmpty());
    EXPECT_TRUE(repo->getLeitnerWords().isEmpty());
    EXPECT_EQ(snackBars.shown.size(), 2);

    const Result<QString> added = awaitFuture(repo->addSavedWordCategory("x"));
    EXPECT_FALSE(added.isSuccess);
    EXPECT_EQ(added.code, 601);
    // Writes that cannot happen fail their futures instead of passing for saved.
    EXPECT_ANY_THROW(awaitFuture(repo->addWordToLeitner(DictionaryEntry(1, "a"))));
    EXPECT_ANY_THROW(awaitFuture(repo->deleteSavedWordCategory(0)));
}

TEST_F(LeitnerRepositoryTest, WritesTheDiskRefusesFailTheirCallers)
{
    auto repo = repository();
    awaitFuture(repo->addDefaultSavedWordCategory());
    // The default category is stored while writes still work, and the flag is raised only after
    // the boxes are open again. The checks below can therefore expect exactly one category.
    reopenOnFaultyDisk();
    repo = repository();
    *diskFull = true;
    const DictionaryEntry run(12, "run");
    EXPECT_ANY_THROW(awaitFuture(repo->addWordToLeitner(run)));
    EXPECT_ANY_THROW(awaitFuture(repo->addWordToSavedWords({0}, run)));
    const Result<QString> added = awaitFuture(repo->addSavedWordCategory("verbs"));
    EXPECT_FALSE(added.isSuccess);
    EXPECT_EQ(added.code, 601);
    // Three writes have been refused by now, but only one message was shown: a failed future is
    // left to its caller to report.
    ASSERT_EQ(snackBars.shown.size(), 1);
    EXPECT_EQ(snackBars.shown[0].message, QStringLiteral("error"));
    EXPECT_ANY_THROW(awaitFuture(repo->deleteSavedWordCategory(0)));

    // Nothing refused is shown as stored, now or after a reopen.
    auto check = [&](const char *when) {
        // `repo` is captured by reference, so the second call looks through the repository made
        // after the reopen.
        EXPECT_TRUE(repo->getLeitnerWords().isEmpty()) << when;
        const auto cats = repo->getSavedWordCategories();
        ASSERT_EQ(cats.size(), 1) << when;
        EXPECT_TRUE(cats[0]->words.isEmpty()) << when;
    };
    check("at once");
    *diskFull = false;
    reopen();
    repo = repository();
    check("after a reopen");
}

} // namespace

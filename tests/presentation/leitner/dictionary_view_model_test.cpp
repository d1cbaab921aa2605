// The dictionary screen's view model over real boxes and the loopback server.
#include "word_study_fixture.h"

#include "presentation/page/dictionary/dictionary_view_model.h"

namespace {

// Searches, picks and saves dictionary words and checks what the view model then exposes. SetUp
// stores two entries, run (12) with the forms run and running, and rune (13), and waits for the
// search index; a test then builds its own view model. Searches are read back at once, while
// fetches and saves are waited for through futures. The saving test goes through a store whose
// disk can refuse writes and reopens it at the end to read what was kept.
class DictionaryModel : public WordStudyFixture
{
protected:
    void SetUp() override
    {
        WordStudyFixture::SetUp();
        awaitFuture(entries->insertOrUpdateAsync(
            12, DictionaryEntry(12, QStringLiteral("run"), {},
                                {DictionarySteam(5, QStringLiteral("run")), DictionarySteam(6, QStringLiteral("running"))})));
        awaitFuture(entries->insertOrUpdateAsync(
            13, DictionaryEntry(13, QStringLiteral("rune"), {}, {DictionarySteam(7, QStringLiteral("rune"))})));
        // The tests read suggestions right after search() without waiting, so the index has to be
        // complete before they start.
        awaitFuture(entries->indexReady());
        titles[12] = QStringLiteral("run");
        titles[13] = QStringLiteral("rune");
        formsOf[12] = {QStringLiteral("run"), QStringLiteral("running")};
    }
    // Called by the tests rather than in SetUp, since one of them reopens the store first.
    std::unique_ptr<DictionaryViewModel> makeViewModel()
    {
        return std::make_unique<DictionaryViewModel>(dictionary, leitnerRepository);
    }
};

TEST_F(DictionaryModel, SuggestionsBelongToTheTextSearched)
{
    auto vm = makeViewModel();
    // "runn" is a prefix of running but not of run or rune, so one row is expected.
    vm->search(QStringLiteral("runn"));
    EXPECT_EQ(vm->suggestionsText(), QStringLiteral("runn"));
    ASSERT_EQ(vm->suggestions().size(), 1);
    const QVariantMap row = vm->suggestions().first().toMap();
    EXPECT_EQ(row.value("text").toString(), QStringLiteral("running"));
    // The row shows the form but carries the id and text of the entry that owns it: 12, not the
    // form's own id 6.
    EXPECT_EQ(row.value("entryId").toInt(), 12);
    EXPECT_EQ(row.value("entryText").toString(), QStringLiteral("run"));
    vm->search(QStringLiteral("zz"));
    EXPECT_EQ(vm->suggestionsText(), QStringLiteral("zz"));
    EXPECT_TRUE(vm->suggestions().isEmpty());
    EXPECT_TRUE(vm->suggestionsError().isEmpty());
}

TEST_F(DictionaryModel, OnlyTheLatestPicksEntryShows)
{
    auto vm = makeViewModel();
    // Holding back the answer for 12 by 1.5 s lets the later request for 13 overtake it.
    delays[12] = 1500;
    vm->pick(12, QStringLiteral("run"));
    auto second = vm->getWord(13);
    ASSERT_TRUE(waitFor(second));
    ASSERT_TRUE(vm->value().dictionaryEntry);
    EXPECT_EQ(vm->value().dictionaryEntry->text, QStringLiteral("rune"));
    EXPECT_FALSE(vm->value().isLoading) << "the overlay ends with the latest pick";
    // The earlier pick's late answer is dropped.
    ASSERT_TRUE(waitUntil([&] { return requestsFor(12) == 1; }));
    QElapsedTimer t;
    t.start();
    // Two seconds outlast the 1.5 s delay, so the late answer has had its time before the entry is
    // checked again.
    waitUntil([&] { return t.elapsed() > 2000; }, 5000);
    EXPECT_EQ(vm->value().dictionaryEntry->text, QStringLiteral("rune"));
    EXPECT_FALSE(vm->value().isLoading);

    // A form without an entry id only fills the field.
    server.clearRequests();
    vm->pick(QVariant(), QStringLiteral("runn"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(vm->value().isLoading);
    EXPECT_EQ(server.countOf(QString::fromLatin1(kEntryPath)), 0);

    // A failed request keeps the entry shown.
    failing.insert(12);
    // The future of a failed request still finishes, so waitFor succeeds; the failure shows only
    // in the unchanged entry.
    ASSERT_TRUE(waitFor(vm->getWord(12)));
    EXPECT_EQ(vm->value().dictionaryEntry->text, QStringLiteral("rune"));
    EXPECT_FALSE(vm->value().isLoading);
}

TEST_F(DictionaryModel, SavingAddsToTheCategoriesWithoutTheWordAndReportsRefusedWrites)
{
    SnackBarRecorder snackBars;
    const DictionaryEntry run(12, QStringLiteral("run"));
    awaitFuture(categories->insertOrUpdateAsync(1, SavedWordCategory(0, QStringLiteral("holds run"),
                                                                     {SavedWord::build("run", 12, now)}, 1)));
    awaitFuture(categories->insertOrUpdateAsync(2, SavedWordCategory(QStringLiteral("films"), 2)));
    reopenStoreOnFaultyDisk();
    auto vm = makeViewModel();
    const QVariantList listed = vm->savedWordCategories();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].toMap().value("name").toString(), QStringLiteral("films"));

    // Category 1 holds the word already, yet the save counts as a success and only category 2
    // gains it.
    auto saved = vm->addWordToSavedWords({1, 2}, run);
    ASSERT_TRUE(waitFor(saved));
    EXPECT_TRUE(saved.result());
    auto added = vm->addWordToLeitner(run);
    ASSERT_TRUE(waitFor(added));
    EXPECT_TRUE(added.result());
    EXPECT_TRUE(snackBars.shown.isEmpty());

    *diskFull = true;
    auto refused = vm->addWordToLeitner(run);
    ASSERT_TRUE(waitFor(refused));
    EXPECT_FALSE(refused.result());
    // Category 2 does not hold rune, so this save needs a write, which the full disk refuses.
    auto refusedSave = vm->addWordToSavedWords({2}, DictionaryEntry(13, QStringLiteral("rune")));
    ASSERT_TRUE(waitFor(refusedSave));
    EXPECT_FALSE(refusedSave.result());
    ASSERT_EQ(snackBars.shown.size(), 2);
    EXPECT_EQ(snackBars.shown[0].message, QStringLiteral("error"));
    EXPECT_EQ(snackBars.shown[1].message, QStringLiteral("error"));

    *diskFull = false;
    // Reading from a reopened store checks what reached the disk rather than what is in memory.
    reopenStore();
    EXPECT_EQ(categories->get(1)->words.size(), 1) << "held the word already";
    ASSERT_EQ(categories->get(2)->words.size(), 1);
    EXPECT_EQ(categories->get(2)->words.first().entryId, 12);
    ASSERT_EQ(leitner->getAll().size(), 1);
    EXPECT_EQ(leitner->getAll().first()->step, 1);
}

} // namespace

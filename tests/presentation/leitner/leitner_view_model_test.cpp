// The Leitner box's cards and its review over real boxes and the loopback server.
#include "word_study_fixture.h"

#include "core/util/leitner_helper.h"
#include "presentation/page/leitner/leitner_view_model.h"

namespace {

// Checks the six box cards on a fixed clock, then runs whole reviews and category edits through
// LeitnerViewModel. A review starts from a Leitner screen's record, copied into a second view
// model with the box or category chosen, after which startReview loads the first word's entry.
// Each answer stores the word's new step and date before the next due word comes up. The view
// models read the time from the fixture's now, so a test moves the clock by changing it. Results
// are mostly checked after reopening the store, so that they come from disk and not from memory.
constexpr qint64 kHour = 3'600'000;
constexpr qint64 kDay = 24 * kHour;

// The age is taken back from now, so a card's due state depends only on the step and the age, not
// on the day the test runs.
std::shared_ptr<LeitnerWord> wordAt(int step, qint64 ageMs, const QDateTime &now)
{
    return std::make_shared<LeitnerWord>(0, step, 0, QStringLiteral("w"), now.addMSecs(-ageMs), 1);
}

TEST(LeitnerCards, CountsDueCountsAndTheReviewButtonOnAFixedClock)
{
    const QDateTime now(QDate(2026, 5, 4), QTime(10, 0), Qt::LocalTime);
    struct Word
    {
        int step;
        qint64 ageMs;
    };
    // wordCounts and dueCounts have six places, index 0 for step 1 up to index 5 for step 6, the
    // learned words.
    struct Case
    {
        const char *name;
        QList<Word> words;
        QList<int> wordCounts; // boxes 1..5, learned
        QList<int> dueCounts;
        int reviewStep; // the one card with the button, -1 for none
    };
    // A word of step n is due once more than 2^(n-1) days less 2 hours have passed: 22 h for step
    // 1, 46 h for step 2, 94 h for step 3. The limit itself is not yet due, so {1, 22 h} counts 0
    // while {2, 46 h + 1 ms} counts 1. Of boxes 1 to 5, the highest one with a due word gets the
    // button.
    const Case cases[] = {
        {"due in boxes 2 and 4 only: the button on 4",
         {{1, kHour}, {2, 3 * kDay}, {2, kHour}, {3, kDay}, {4, 9 * kDay}, {5, kDay}},
         {1, 2, 1, 1, 1, 0}, {0, 1, 0, 1, 0, 0}, 4},
        {"none due: no button anywhere", {{1, kHour}, {3, kDay}, {5, 15 * kDay}}, {1, 0, 1, 0, 1, 0},
         {0, 0, 0, 0, 0, 0}, -1},
        {"a learned word just past 32 days less 2 h counts, with no button",
         {{6, 32 * kDay - 2 * kHour + 1}, {6, 32 * kDay - 2 * kHour}}, {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 1}, -1},
        {"step 7 is on no card", {{7, 400 * kDay}, {1, kDay}}, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, 1},
        {"each box at its own edge", {{1, 22 * kHour}, {2, 46 * kHour + 1}, {3, 4 * kDay - 2 * kHour + 1}},
         {1, 1, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, 3},
    };
    for (const Case &c : cases) {
        QList<std::shared_ptr<LeitnerWord>> words;
        for (const Word &w : c.words)
            words.append(wordAt(w.step, w.ageMs, now));
        const auto cards = LeitnerViewModel::boxCards(words, now);
        // Six cards come back whatever the words are, empty boxes included; the loop below indexes
        // all six, so a wrong size has to stop the test here.
        ASSERT_EQ(cards.size(), 6) << c.name;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(cards[i].step, i + 1) << c.name;
            EXPECT_EQ(cards[i].wordCount, c.wordCounts[i]) << c.name << " box " << i + 1;
            EXPECT_EQ(cards[i].dueCount, c.dueCounts[i]) << c.name << " box " << i + 1;
            // With reviewStep -1 the comparison is false for each i, so no card may offer a
            // review.
            EXPECT_EQ(cards[i].canReview, i + 1 == c.reviewStep) << c.name << " box " << i + 1;
        }
    }
}

class LeitnerReview : public WordStudyFixture
{
protected:
    std::unique_ptr<LeitnerViewModel> makeViewModel()
    {
        // The clock captures this and reads now at each call, so moving now also affects a view
        // model that is already built.
        return std::make_unique<LeitnerViewModel>(leitnerRepository, dictionary, [this] { return now; });
    }
    // A review page's view model as the route hands it the Leitner screen's record.
    std::unique_ptr<LeitnerViewModel> openBox(int step)
    {
        // The screen's view model lives only as long as this call; the page works on its own copy
        // of the record.
        auto screen = makeViewModel();
        screen->init();
        LeitnerData record = screen->value();
        record.reviewingLeitnerBoxStepNumber = step;
        auto page = makeViewModel();
        page->setStateData(record);
        page->startReview(0);
        // A helper that returns a value cannot use ASSERT_TRUE, so a timeout is recorded here and
        // the caller goes on.
        EXPECT_TRUE(settled(*page));
        return page;
    }
    static bool settled(LeitnerViewModel &vm)
    {
        // isLoading is the only thing watched, so this says that loading has ended, not that it
        // succeeded.
        return waitUntil([&] { return !vm.value().isLoading; }, 15000);
    }
    static QString reviewing(const LeitnerViewModel &vm)
    {
        // An empty string stands for no word under review, so a comparison fails cleanly instead
        // of following a null pointer.
        return vm.value().reviewingLeitnerWord ? vm.value().reviewingLeitnerWord->entryTitle : QString();
    }
    static QStringList strip(const LeitnerViewModel &vm)
    {
        QStringList out;
        for (const QVariant &item : vm.reviewItems())
            out << item.toMap().value(QStringLiteral("text")).toString();
        return out;
    }
    // Answers the word now under review and tells whether the answer was stored. It also waits for
    // loading to end, so on return the next word, if there is one, is already in place.
    bool answer(LeitnerViewModel &vm, bool known)
    {
        auto f = vm.onAnswerLeitnerWord(vm.value().reviewingLeitnerWord, known);
        EXPECT_TRUE(waitFor(f, 15000));
        // A future may end without a result, and result() must not be read then; such an answer
        // counts as not stored.
        const bool stored = f.resultCount() > 0 && f.result();
        EXPECT_TRUE(settled(vm));
        return stored;
    }
};

// Step 3 falls due after 94 h. Word2 at 120 h and word5 at 96 h are past it; word6 at 72 h is not,
// nor are word1 and word4.
TEST_F(LeitnerReview, BoxOfFiveWithTwoDueWalksTheTwoInOrderThenShowsTheNotice)
{
    addWord(1, 3, 1, kDay);      // not due
    addWord(2, 3, 2, 5 * kDay);  // due
    addWord(3, 2, 3, 9 * kDay);  // another box
    addWord(4, 3, 4, 2 * kDay);  // not due
    addWord(5, 3, 5, 4 * kDay);  // due
    addWord(6, 3, 6, 3 * kDay);  // not due
    auto vm = openBox(3);
    // The strip lists the whole box, due or not, while the review itself visits only the due
    // words. Word3 is missing because it is in box 2.
    EXPECT_EQ(strip(*vm), (QStringList{"word1", "word2", "word4", "word5", "word6"}));
    EXPECT_EQ(reviewing(*vm), QStringLiteral("word2"));
    ASSERT_TRUE(vm->value().reviewingDictionaryEntry);
    EXPECT_EQ(vm->value().reviewingDictionaryEntry->text, QStringLiteral("word2"));

    ASSERT_TRUE(answer(*vm, true));
    EXPECT_EQ(reviewing(*vm), QStringLiteral("word5"));
    ASSERT_TRUE(answer(*vm, false));
    EXPECT_FALSE(vm->value().reviewingLeitnerWord) << "nothing due is left: the notice shows";
    EXPECT_FALSE(vm->value().reviewingDictionaryEntry);
    // Both answered words have left box 3 by now, yet they keep their places in the strip.
    EXPECT_EQ(strip(*vm).size(), 5) << "the strip is computed once";

    reopenStore();
    EXPECT_EQ(leitner->get(2)->step, 4);
    EXPECT_EQ(leitner->get(5)->step, 1);
    EXPECT_EQ(leitner->get(2)->dateEnterStep, now);
    EXPECT_EQ(leitner->get(1)->step, 3);
}

// A known word goes up one step, and a word not known goes back to step 1 from wherever it was.
// The new wait is 2^(newStep-1) days less 2 h, so 3 known gives step 4 and 8 days less 2 h, or 190
// h.
TEST_F(LeitnerReview, AnswersMoveWordsBetweenBoxesAndAreStored)
{
    struct Case
    {
        int step;
        bool known;
        int newStep;
        qint64 dueAfterMs;
    };
    const Case cases[] = {
        {1, true, 2, 2 * kDay - 2 * kHour},  {1, false, 1, kDay - 2 * kHour},
        {2, true, 3, 4 * kDay - 2 * kHour},  {2, false, 1, kDay - 2 * kHour},
        {3, true, 4, 8 * kDay - 2 * kHour},  {3, false, 1, kDay - 2 * kHour},
        {4, true, 5, 16 * kDay - 2 * kHour}, {4, false, 1, kDay - 2 * kHour},
        {5, true, 6, 32 * kDay - 2 * kHour}, {5, false, 1, kDay - 2 * kHour},
        {6, true, 7, 64 * kDay - 2 * kHour}, {6, false, 1, kDay - 2 * kHour},
    };
    int key = 0;
    for (const Case &c : cases) {
        ++key;
        const std::string name = "step " + std::to_string(c.step) + (c.known ? " known" : " not known");
        // Each case alone in the box, answered long ago so that it is due.
        for (const auto &w : leitner->getAll())
            awaitFuture(leitner->removeAsync(int(w->key().toInt())));
        // 70 days exceeds the longest wait among steps 1 to 6, which is 32 days less 2 h, so one
        // age serves all the cases. The key grows with each case, so a lookup cannot find an
        // earlier case's word.
        addWord(key, c.step, 40 + key, 70 * kDay, 3);
        // Moved after the word is added, so the stored date can equal now only if the answer wrote
        // it.
        now = now.addSecs(3600); // each answer at its own moment
        auto vm = openBox(c.step);
        ASSERT_EQ(reviewing(*vm), titleOf(40 + key)) << name;
        ASSERT_TRUE(answer(*vm, c.known)) << name;
        EXPECT_EQ(vm->value().leitnerWords.first()->step, c.newStep) << name << ": the listed word follows";

        reopenStore();
        const auto stored = leitner->get(key);
        ASSERT_TRUE(stored) << name;
        EXPECT_EQ(stored->step, c.newStep) << name;
        EXPECT_EQ(stored->dateEnterStep.toMSecsSinceEpoch(), now.toMSecsSinceEpoch()) << name;
        EXPECT_EQ(stored->wrongCount, 3) << name << ": unchanged";
        // Measured from now, the moment of the answer, so this checks the stored step and date
        // together.
        EXPECT_EQ(now.msecsTo(LeitnerHelper::getLeitnerWordEnableToReviewDate(stored->dateEnterStep, stored->step)),
                  c.dueAfterMs)
            << name;
        const auto cards = LeitnerViewModel::boxCards({stored}, now);
        int counted = 0;
        for (const auto &card : cards)
            counted += card.wordCount;
        // Step 6 is still counted, on the learned card; only a known answer at step 6 takes the
        // word off the cards.
        EXPECT_EQ(counted, c.newStep == 7 ? 0 : 1) << name << ": step 7 is on no card";
    }
}

TEST_F(LeitnerReview, ChipTapChangesTheCardButNotTheAnsweredWord)
{
    addWord(1, 2, 1, 3 * kDay);
    // One hour is well short of the 46 h of step 2, so word2 is in the strip but not due, and
    // word1 is the only word to review.
    addWord(2, 2, 2, kHour);
    auto vm = openBox(2);
    ASSERT_EQ(reviewing(*vm), QStringLiteral("word1"));
    // The chip replaces only the entry being shown. The word under review stays word1, and that is
    // the one the next answer moves.
    ASSERT_TRUE(waitFor(vm->setReviewDictionaryWord(2)));
    EXPECT_EQ(vm->value().reviewingDictionaryEntry->text, QStringLiteral("word2"));
    EXPECT_EQ(reviewing(*vm), QStringLiteral("word1"));
    ASSERT_TRUE(answer(*vm, true));
    reopenStore();
    EXPECT_EQ(leitner->get(1)->step, 3);
    EXPECT_EQ(leitner->get(2)->step, 2) << "the word of the tapped chip is untouched";
}

TEST_F(LeitnerReview, AFailedEntryShowsItsOwnWordWhoseButtonsAnswerIt)
{
    SnackBarRecorder snackBars;
    addWord(1, 1, 1, 2 * kDay);
    addWord(2, 1, 2, 2 * kDay);
    // Set before the box is opened, because startReview requests the first word's entry straight
    // away.
    failing.insert(1);
    auto vm = openBox(1);
    // The failing first word is under review with no entry: its card shows its
    // own title and a retry, never the entry of another word.
    EXPECT_EQ(reviewing(*vm), QStringLiteral("word1"));
    EXPECT_FALSE(vm->value().reviewingDictionaryEntry);
    EXPECT_EQ(snackBars.shown.size(), 1);

    // Retrying after the server recovers brings its entry.
    failing.clear();
    // The outcome is followed through isLoading, so the failure has to be lifted before the retry
    // is sent.
    vm->retryReviewingEntry();
    ASSERT_TRUE(settled(*vm));
    ASSERT_TRUE(vm->value().reviewingDictionaryEntry);
    EXPECT_EQ(vm->value().reviewingDictionaryEntry->text, QStringLiteral("word1"));

    // Failing again: the answer still answers this word, and the rest of the box follows.
    failing.insert(1);
    // Answering word1 loads word2's entry, so that failure must be in place before the answer is
    // given.
    failing.insert(2);
    ASSERT_TRUE(answer(*vm, true));
    EXPECT_EQ(reviewing(*vm), QStringLiteral("word2")) << "the next word, though its entry fails too";
    EXPECT_FALSE(vm->value().reviewingDictionaryEntry);
    ASSERT_TRUE(answer(*vm, false));
    EXPECT_FALSE(vm->value().reviewingLeitnerWord);
    reopenStore();
    EXPECT_EQ(leitner->get(1)->step, 2);
    EXPECT_EQ(leitner->get(2)->step, 1);
    EXPECT_EQ(leitner->get(2)->dateEnterStep, now);
}

TEST_F(LeitnerReview, ARefusedWriteLeavesTheWordAsItWasAndUnderReview)
{
    SnackBarRecorder snackBars;
    addWord(1, 3, 1, 5 * kDay);
    // The word is stored first and the view model is built afterwards, so the seeding succeeds and
    // the answers meet the disk that can refuse.
    reopenStoreOnFaultyDisk();
    auto vm = openBox(3);
    ASSERT_EQ(reviewing(*vm), QStringLiteral("word1"));
    // Keeps hold of the word object itself, so a change made to it by a refused answer would show
    // below.
    const auto listed = vm->value().reviewingLeitnerWord;
    const QDateTime before = listed->dateEnterStep;

    *diskFull = true;
    // With the clock a minute on, a date set despite the refusal would differ from before.
    now = now.addSecs(60);
    EXPECT_FALSE(answer(*vm, true));
    EXPECT_EQ(listed->step, 3) << "in memory too";
    EXPECT_EQ(listed->dateEnterStep, before);
    EXPECT_EQ(vm->value().reviewingLeitnerWord, listed) << "still under review";
    ASSERT_FALSE(snackBars.shown.isEmpty());
    EXPECT_EQ(snackBars.shown.last().message, QStringLiteral("error"));

    // Once the disk takes writes again, the same word is answered.
    *diskFull = false;
    EXPECT_TRUE(answer(*vm, true));
    EXPECT_EQ(listed->step, 4);
    reopenStore();
    EXPECT_EQ(leitner->get(1)->step, 4);
    EXPECT_EQ(leitner->get(1)->dateEnterStep, now);
}

// Three presses arrive while word1 is under review, and only the first may count. Word1 must end
// at step 3, not 4 or 5, and word2 must keep step 2, which shows that no extra press fell through
// to the next word.
TEST_F(LeitnerReview, ADoublePressMovesTheWordOneBox)
{
    addWord(1, 2, 1, 3 * kDay);
    addWord(2, 2, 2, 3 * kDay);
    auto vm = openBox(2);
    const auto first = vm->value().reviewingLeitnerWord;
    // Both calls are made before either future is waited for, so the second finds the first answer
    // still being stored.
    auto a = vm->onAnswerLeitnerWord(first, true);
    auto b = vm->onAnswerLeitnerWord(first, true);
    vm->answer(true); // the card's button again, before the first answer is stored
    ASSERT_TRUE(waitFor(a));
    ASSERT_TRUE(waitFor(b));
    EXPECT_TRUE(a.result());
    EXPECT_FALSE(b.result());
    ASSERT_TRUE(settled(*vm));
    // A press on the gone card after the next word came changes nothing either.
    EXPECT_FALSE(vm->onAnswerLeitnerWord(first, true).result());
    EXPECT_EQ(reviewing(*vm), QStringLiteral("word2"));
    reopenStore();
    EXPECT_EQ(leitner->get(1)->step, 3);
    EXPECT_EQ(leitner->get(2)->step, 2);
}

TEST_F(LeitnerReview, ACategoryReviewShowsItsWordsAndChangesNoFile)
{
    awaitFuture(categories->insertOrUpdateAsync(
        7, SavedWordCategory(0, QStringLiteral("films"),
                             {SavedWord::build(QStringLiteral("word3"), 3, now), SavedWord::build(QStringLiteral("word4"), 4, now)},
                             2)));
    awaitFuture(categories->insertOrUpdateAsync(8, SavedWordCategory(QStringLiteral("empty"), 2)));
    // This word is due in box 1 but belongs to neither category, so an answer that wrongly reached
    // the Leitner box could change its file.
    addWord(1, 1, 1, 3 * kDay);
    const QByteArray words = fileBytes("leitnerword.kesto");
    const QByteArray cats = fileBytes("savedwordcategory.kesto");
    // Two files that could not be read would also compare equal at the end, so the contents must
    // not be empty.
    ASSERT_FALSE(words.isEmpty());
    ASSERT_FALSE(cats.isEmpty());

    auto screen = makeViewModel();
    screen->init();
    // Each call copies the screen's record anew, so the category key of one page does not carry
    // over to the next. startReview(1) reviews a category, where openBox passes 0 for a box.
    auto open = [&](int key) {
        LeitnerData record = screen->value();
        record.reviewingSavedWordsCategoryKey = key;
        auto page = makeViewModel();
        page->setStateData(record);
        page->startReview(1);
        EXPECT_TRUE(settled(*page));
        return page;
    };
    auto page = open(7);
    EXPECT_EQ(strip(*page), (QStringList{"word3", "word4"}));
    ASSERT_TRUE(page->value().reviewingDictionaryEntry);
    EXPECT_EQ(page->value().reviewingDictionaryEntry->text, QStringLiteral("word3"));
    EXPECT_FALSE(page->value().reviewingLeitnerWord) << "no answer buttons";
    ASSERT_TRUE(waitFor(page->setReviewDictionaryWord(4)));
    EXPECT_EQ(page->value().reviewingDictionaryEntry->text, QStringLiteral("word4"));
    // No Leitner word is under review here, so the answer has nothing to move; the file comparison
    // below confirms it.
    page->answer(true);
    ASSERT_TRUE(settled(*page));

    auto empty = open(8);
    EXPECT_TRUE(strip(*empty).isEmpty());
    EXPECT_FALSE(empty->value().reviewingDictionaryEntry);
    // No category is stored under 99; the review still settles, with an empty strip like that of
    // the empty category.
    auto missing = open(99);
    EXPECT_TRUE(strip(*missing).isEmpty());

    // The files are compared after the view models are gone and the store has been reopened, so a
    // write made on the way out would show too.
    page.reset();
    empty.reset();
    missing.reset();
    screen.reset();
    reopenStore();
    EXPECT_EQ(fileBytes("leitnerword.kesto"), words);
    EXPECT_EQ(fileBytes("savedwordcategory.kesto"), cats);
}

TEST_F(LeitnerReview, CategoriesAreAddedAndDeletedOnlyWhenStored)
{
    SnackBarRecorder snackBars;
    AnsweringDialogs dialogs;
    awaitFuture(categories->insertOrUpdateAsync(1, SavedWordCategory(QStringLiteral("no_category"), 1)));
    reopenStoreOnFaultyDisk();
    auto vm = makeViewModel();
    vm->init();
    ASSERT_EQ(vm->value().savedWordCategories.size(), 1);

    auto added = vm->addSaveWordCategory(QStringLiteral("films"));
    ASSERT_TRUE(waitFor(added));
    EXPECT_TRUE(added.result());
    ASSERT_EQ(vm->value().savedWordCategories.size(), 2);
    // The new category is listed last, and its key is read from there because the add itself
    // reports only success or failure.
    const int filmsKey = int(vm->value().savedWordCategories.last()->key().toInt());

    // Cancelled: nothing is deleted.
    dialogs.confirm = false;
    auto cancelled = vm->deleteSavedWordCategory(filmsKey);
    ASSERT_TRUE(waitFor(cancelled));
    EXPECT_FALSE(cancelled.result());
    EXPECT_EQ(dialogs.titles.last(), QStringLiteral("are_you_sure"));
    EXPECT_EQ(vm->value().savedWordCategories.size(), 2);

    // Refused by the disk: the error snack bar, and the category stays listed.
    dialogs.confirm = true;
    *diskFull = true;
    // The dialog is confirmed this time, so the false result comes from the disk and not from the
    // user.
    auto refused = vm->deleteSavedWordCategory(filmsKey);
    ASSERT_TRUE(waitFor(refused));
    EXPECT_FALSE(refused.result());
    ASSERT_FALSE(snackBars.shown.isEmpty());
    EXPECT_EQ(snackBars.shown.last().message, QStringLiteral("error"));
    EXPECT_EQ(vm->value().savedWordCategories.size(), 2);

    // A refused add is reported and the list stays as it was.
    const int shownBefore = int(snackBars.shown.size());
    auto refusedAdd = vm->addSaveWordCategory(QStringLiteral("songs"));
    ASSERT_TRUE(waitFor(refusedAdd));
    EXPECT_FALSE(refusedAdd.result());
    EXPECT_GT(snackBars.shown.size(), shownBefore);
    EXPECT_EQ(vm->value().savedWordCategories.size(), 2);

    *diskFull = false;
    // The same key that was refused above works now, as the category was kept in the list and in
    // the store.
    auto deleted = vm->deleteSavedWordCategory(filmsKey);
    ASSERT_TRUE(waitFor(deleted));
    EXPECT_TRUE(deleted.result());
    ASSERT_EQ(vm->value().savedWordCategories.size(), 1);
    reopenStore();
    // One category left on disk shows both that films is gone and that the refused songs was never
    // written.
    ASSERT_EQ(categories->getAll().size(), 1);
    EXPECT_EQ(categories->getAll().first()->name, QStringLiteral("no_category"));
}

} // namespace

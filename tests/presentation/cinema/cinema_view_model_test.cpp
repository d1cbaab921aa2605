/*
 * Checks the cinema view model over the real clients and repositories, without building a page.
 * Each test makes a CinemaStack, has the view model load, search, page or navigate, and reads the
 * outcome from its record, its paging controller and the stack's recorders. The home and search
 * tests dwell on overlapping requests, where the newest must win whatever the order of the
 * answers; the paging tests on when the next page is asked for and how a failure is retried. The
 * work is asynchronous, so a test waits for a future or polls a condition before it checks a
 * result.
 */
#include "cinema_test_support.h"

#include "presentation/resource/strings.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cinema_test;

namespace {

// Reduces posts to their titles. As unnamed test posts are called "Film <id>", this shows which
// ones arrived and in what order.
QStringList titles(const QList<MediaPost> &list)
{
    QStringList out;
    for (const MediaPost &p : list)
        out << p.title.englishTitle;
    return out;
}

// A dialog that has been deleted is listed as "<gone>", so it still makes the comparison fail
// instead of vanishing from it.
QStringList dialogTexts(const DialogRecorder &d)
{
    QStringList out;
    for (const auto &s : d.states)
        out << (s ? s->text() : QStringLiteral("<gone>"));
    return out;
}

} // namespace

TEST(CinemaHome, AnswersAsTheyArrive)
{
    struct Case
    {
        const char *name;
        std::function<FakeReply()> reply;
        QList<int> sizes; // movies, series, musics, stories, demos
        bool isEmpty;
        QStringList dialogs;
        QStringList snacks;
    };
    // A missing key and an empty array both give an empty list, and isEmpty holds only when all
    // five are empty, a failure included. The failed envelope's own text, "down", is not shown:
    // both failures bring the general network message, and only status 500 adds a snack bar.
    const QList<Case> cases = {
        {"only series and stories", [] { return FakeReply::envelope(QJsonObject{{"s", posts(1, 2)}, {"t", posts(10, 1)}}); },
         {0, 2, 0, 1, 0}, false, {}, {}},
        {"all empty", [] {
             return FakeReply::envelope(QJsonObject{{"m", QJsonArray{}}, {"s", QJsonArray{}}, {"u", QJsonArray{}},
                                                    {"t", QJsonArray{}}, {"d", QJsonArray{}}});
         }, {0, 0, 0, 0, 0}, true, {}, {}},
        {"a key missing", [] { return FakeReply::envelope(QJsonObject{{"m", posts(1, 1)}, {"d", posts(5, 3)}}); },
         {1, 0, 0, 0, 3}, false, {}, {}},
        {"failed envelope", [] { return FakeReply::envelope(QJsonValue(), false, QStringLiteral("down")); },
         {0, 0, 0, 0, 0}, true, {Strings::dialog_network_error_message()}, {}},
        {"status 500", [] { return FakeReply::withStatus(500); },
         {0, 0, 0, 0, 0}, true, {Strings::dialog_network_error_message()}, {"error:error_message_network_error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new stack for each case, so dialogs and snack bars from the one before are not
        // counted.
        CinemaStack s;
        s.server.on("GET", "/api/cinema/post/GetRecent", [&](const FakeRequest &) { return c.reply(); });
        auto vm = s.viewModel();
        EXPECT_FALSE(vm->value().isLoading);
        EXPECT_FALSE(vm->value().isEmpty) << "a fresh record shows neither rows nor the empty notice";
        auto done = vm->updateList();
        // Checked before the event loop runs again, so loading has to be set within the call
        // itself.
        EXPECT_TRUE(vm->value().isLoading);
        ASSERT_TRUE(waitFor(done));
        const CinemaData &d = vm->value();
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((QList<int>{int(d.movies.size()), int(d.series.size()), int(d.musics.size()), int(d.stories.size()),
                              int(d.demos.size())}),
                  c.sizes);
        EXPECT_FALSE(d.isLoading);
        EXPECT_EQ(d.isEmpty, c.isEmpty);
        EXPECT_EQ(dialogTexts(s.dialogs), c.dialogs);
        EXPECT_EQ(s.snacks.shown, c.snacks);
    }
}

TEST(CinemaHome, OnlyTheNewestRefreshIsApplied)
{
    CinemaStack s;
    int calls = 0;
    // The older request fails at once, but only after the newer one has been
    // sent (from the older one's handler, so no machine is too slow for the
    // order); the newer one answers late.
    QFuture<void> newer;
    // Declared ahead of the view model because the route handler needs it; it is filled in once
    // the view model exists, before the first request is sent.
    std::function<void()> sendNewer;
    s.server.on("GET", "/api/cinema/post/GetRecent", [&](const FakeRequest &) {
        if (++calls == 1) {
            sendNewer();
            return FakeReply::envelope(QJsonValue(), false);
        }
        FakeReply r = FakeReply::envelope(QJsonObject{{"m", posts(1, 2)}});
        // Long enough for the older failure to arrive while this answer is still under way.
        r.delayMs = 1500;
        return r;
    });
    auto vm = s.viewModel();
    sendNewer = [&] { newer = vm->updateList(); };
    auto older = vm->updateList();
    ASSERT_TRUE(waitFor(older));
    EXPECT_TRUE(vm->value().isLoading) << "loading ends with the newest answer";
    EXPECT_EQ(s.dialogs.count(), 0) << "a superseded answer shows nothing";
    ASSERT_TRUE(waitFor(newer));
    EXPECT_FALSE(vm->value().isLoading);
    // The older request failed, yet the newer one's posts are applied in full.
    EXPECT_EQ(titles(vm->value().movies), (QStringList{"Film 1", "Film 2"}));
    EXPECT_EQ(s.dialogs.count(), 0);

    // And the other way round: a late older answer does not replace the newer lists.
    calls = 0;
    s.server.on("GET", "/api/cinema/post/GetRecent", [&](const FakeRequest &) {
        // The counter goes up here and is read for the delay on the next line, so the order of the
        // two matters: the first request gets Film 100 after 1500 ms, the second Film 200 at once.
        FakeReply r = FakeReply::envelope(QJsonObject{{"m", posts(++calls == 1 ? 100 : 200, 1)}});
        r.delayMs = calls == 1 ? 1500 : 0;
        return r;
    });
    // The server keeps counting from the first half of the test, so the new request is measured
    // against the count so far.
    const int before = s.server.countOf("/api/cinema/post/GetRecent");
    auto slow = vm->updateList();
    // The slow request must reach the server first, or the handler would number the two the other
    // way round.
    ASSERT_TRUE(waitUntil([&] { return s.server.countOf("/api/cinema/post/GetRecent") == before + 1; }));
    auto fast = vm->updateList();
    ASSERT_TRUE(waitFor(fast));
    // The late answer has to be in before the check, otherwise the lists could still be replaced
    // afterwards.
    ASSERT_TRUE(waitFor(slow));
    EXPECT_EQ(titles(vm->value().movies), QStringList{"Film 200"});
}

TEST(CinemaHome, SelectionsOpenTheirPageWithTheRecordEveryTime)
{
    CinemaStack s;
    auto vm = s.viewModel();
    vm->openCategory(int(EpisodeContentType::Series));
    // The opening is not recorded within the call but a little later, so each one is awaited
    // before the next selection.
    ASSERT_TRUE(waitUntil([&] { return s.opened.size() == 1; }));
    vm->openCategory(int(EpisodeContentType::Series)); // unchanged record
    ASSERT_TRUE(waitUntil([&] { return s.opened.size() == 2; }));
    vm->openSearch(QStringLiteral("matrix"));
    ASSERT_TRUE(waitUntil([&] { return s.opened.size() == 3; }));
    vm->openDetails(QVariant::fromValue(mediaPost(post(7))));
    ASSERT_TRUE(waitUntil([&] { return s.opened.size() == 4; }));
    EXPECT_EQ(s.opened, (QStringList{"/cinema/cinema_category", "/cinema/cinema_category", "/cinema/cinema_search",
                                     "/cinema/cinema_detailes"}));
    // Entries in extras match those in opened; index 1 is the repeated selection of the same
    // category.
    EXPECT_EQ(s.extras[1].value<CinemaData>().selectedCategory, EpisodeContentType::Series);
    EXPECT_EQ(s.extras[2].value<CinemaData>().searchedText, QStringLiteral("matrix"));
    ASSERT_TRUE(s.extras[3].value<CinemaData>().selectedItem.has_value());
    EXPECT_EQ(s.extras[3].value<CinemaData>().selectedItem->id, 7);

    // A page left before its frame ends opens nothing.
    vm->openCategory(int(EpisodeContentType::Music));
    vm->dispose();
    // Two turns of the event loop would let a still pending opening run, so the unchanged count
    // shows that dispose() cancelled it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.opened.size(), 4);
}

TEST(CinemaPaging, PagesFollowTheThreshold)
{
    struct Case
    {
        const char *name;
        QList<int> pageSizes;            // items per page key
        int shownBeforeEnd;              // the card shown, counted from the end (1 = last)
        QList<int> keysAsked;            // after showing that card once per loaded page
        CinemaPagingController::Status status;
    };
    // With 30 cards, the third from the end is index 27 and asks for page 1, while the fourth,
    // index 26, does not. A page of fewer than 30 is taken as the last, so 29 ends the paging
    // without another request.
    const QList<Case> cases = {
        {"a first page of 30 asks for the next near its end", {30, 5}, 3, {0, 1}, CinemaPagingController::Completed},
        {"not before the last three", {30, 5}, 4, {0}, CinemaPagingController::Ongoing},
        {"a first page of 29 is the last", {29}, 1, {0}, CinemaPagingController::Completed},
        {"an empty first page", {0}, 1, {0}, CinemaPagingController::NoItems},
        {"three full pages then a short one", {30, 30, 30, 2}, 1, {0, 1, 2, 3}, CinemaPagingController::Completed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CinemaStack s;
        QList<int> asked;
        s.server.on("GET", "/api/cinema/post/pagedsearch", [&](const FakeRequest &r) {
            const int key = r.query.queryItemValue("page").toInt();
            asked << key;
            // Keys past the listed sizes get an empty page, so a request too many shows up in
            // asked and not as a server error.
            return FakeReply::envelope(posts(key * 100, key < c.pageSizes.size() ? c.pageSizes[key] : 0));
        });
        auto vm = s.viewModel();
        auto *paging = vm->pagingController();
        paging->start();
        paging->start(); // the first page is asked for once
        // One round per prepared page: wait until nothing is loading, then show a card. The count
        // is read anew, so with pages of 30 and 5 the second round shows index 32. For the empty
        // page the index is -1, which must ask for nothing.
        for (int round = 0; round < c.pageSizes.size(); ++round) {
            ASSERT_TRUE(waitUntil([&] {
                const auto st = paging->status();
                return st != CinemaPagingController::LoadingFirstPage && st != CinemaPagingController::LoadingNextPage;
            }));
            paging->itemShown(paging->items()->rowCount() - c.shownBeforeEnd);
        }
        // The last card shown may have started one more load, which must finish before the keys
        // are compared.
        ASSERT_TRUE(waitUntil([&] {
            const auto st = paging->status();
            return st != CinemaPagingController::LoadingFirstPage && st != CinemaPagingController::LoadingNextPage;
        }));
        EXPECT_EQ(asked, c.keysAsked);
        EXPECT_EQ(paging->status(), c.status);
        EXPECT_EQ(s.dialogs.count(), 0);
    }
}

TEST(CinemaPaging, AFailedPageShowsItsErrorAndIsRetried)
{
    CinemaStack s;
    int failures = 1;
    s.server.on("GET", "/api/cinema/post/pagedsearch", [&](const FakeRequest &r) {
        const int key = r.query.queryItemValue("page").toInt();
        // The key is tested first, so page 0 does not use up the single failure; page 1 fails once
        // and then succeeds.
        if (key == 1 && failures-- > 0)
            return FakeReply::withStatus(500);
        return FakeReply::envelope(posts(key * 100, key == 0 ? 30 : 10));
    });
    auto vm = s.viewModel();
    auto *paging = vm->pagingController();
    paging->start();
    ASSERT_TRUE(waitUntil([&] { return paging->status() == CinemaPagingController::Ongoing; }));
    // The last of the 30 cards, which asks for page 1.
    paging->itemShown(29);
    ASSERT_TRUE(waitUntil([&] { return paging->status() == CinemaPagingController::NextPageError; }));
    EXPECT_EQ(dialogTexts(s.dialogs), QStringList{Strings::dialog_network_error_message()});
    EXPECT_EQ(paging->items()->rowCount(), 30);
    paging->itemShown(29); // a failed page is not asked for again by scrolling
    QCoreApplication::processEvents();
    // One request for page 0 and one for the failed page 1.
    EXPECT_EQ(s.server.countOf("/api/cinema/post/pagedsearch"), 2);

    // Asks for the failed page alone. The 30 posts already shown stay, and the ten new ones, 100
    // to 109, follow them.
    paging->retry();
    ASSERT_TRUE(waitUntil([&] { return paging->status() == CinemaPagingController::Completed; }));
    QList<int> ids;
    for (const MediaPost &p : paging->items()->posts())
        ids << p.id;
    QList<int> expected;
    for (int i = 0; i < 30; ++i)
        expected << i;
    for (int i = 0; i < 10; ++i)
        expected << 100 + i;
    EXPECT_EQ(ids, expected) << "no card lost or doubled";

    // A first page that fails has its own error and retry.
    CinemaStack t;
    int firstFailures = 1;
    t.server.on("GET", "/api/cinema/post/pagedsearch", [&](const FakeRequest &) {
        // The first answer is a failed envelope; the second brings three posts, and so short a
        // page also completes the paging.
        return firstFailures-- > 0 ? FakeReply::envelope(QJsonValue(), false) : FakeReply::envelope(posts(0, 3));
    });
    auto vm2 = t.viewModel();
    vm2->pagingController()->start();
    ASSERT_TRUE(waitUntil([&] { return vm2->pagingController()->status() == CinemaPagingController::FirstPageError; }));
    vm2->pagingController()->retry();
    ASSERT_TRUE(waitUntil([&] { return vm2->pagingController()->status() == CinemaPagingController::Completed; }));
    EXPECT_EQ(vm2->pagingController()->items()->rowCount(), 3);

    // A success without its list reaches the page as a failure: dialog and error indicator.
    CinemaStack u;
    // The envelope reports success but carries null where the list should be.
    u.server.on("GET", "/api/cinema/post/pagedsearch", [](const FakeRequest &) { return FakeReply::envelope(QJsonValue()); });
    auto vm3 = u.viewModel();
    vm3->pagingController()->start();
    ASSERT_TRUE(waitUntil([&] { return vm3->pagingController()->status() == CinemaPagingController::FirstPageError; }));
    EXPECT_EQ(u.dialogs.count(), 1);
}

TEST(CinemaPaging, TypeIsTheKindsCodeAndColumnsFollowTheWidth)
{
    const QList<std::pair<EpisodeContentType, QString>> kinds = {
        {EpisodeContentType::Movie, "1"}, {EpisodeContentType::Music, "2"}, {EpisodeContentType::Story, "3"},
        {EpisodeContentType::Series, "5"}, {EpisodeContentType::Demo, "6"}};
    CinemaStack s;
    for (const auto &[kind, code] : kinds) {
        CinemaData seed;
        seed.selectedCategory = kind;
        auto vm = s.viewModel(seed);
        vm->pagingController()->start();
        ASSERT_TRUE(waitUntil([&] { return vm->pagingController()->status() == CinemaPagingController::Completed; }));
        // The stack serves all five kinds, so the newest request is the one this view model sent.
        const FakeRequest r = s.server.requestsTo("/api/cinema/post/pagedsearch").last();
        EXPECT_EQ(r.query.queryItemValue("type"), code);
        EXPECT_EQ(r.query.queryItemValue("page"), QStringLiteral("0"));
    }
    EXPECT_EQ(CinemaViewModel::gridColumns(150), 1);
    // 219.9 / 220 is just under one, so the result is raised to the minimum of one column.
    EXPECT_EQ(CinemaViewModel::gridColumns(219.9), 1);
    EXPECT_EQ(CinemaViewModel::gridColumns(700), 3);
    // Exactly 4 times 220, so the boundary itself already counts as four.
    EXPECT_EQ(CinemaViewModel::gridColumns(880), 4);

    // A page answer arriving after its page closed changes nothing.
    s.server.on("GET", "/api/cinema/post/pagedsearch", [](const FakeRequest &) {
        FakeReply r = FakeReply::withStatus(500);
        // Leaves time to dispose of the view model between the request and its answer.
        r.delayMs = 500;
        return r;
    });
    const int before = s.server.countOf("/api/cinema/post/pagedsearch");
    auto vm = s.viewModel();
    vm->pagingController()->start();
    // The request must have reached the server, so that dispose() falls while the answer is
    // pending.
    ASSERT_TRUE(waitUntil([&] { return s.server.countOf("/api/cinema/post/pagedsearch") == before + 1; }));
    vm->dispose();
    const int snacks = int(s.snacks.shown.size());
    // The snack bar is the sign that the late failure has come through the repository. Only after
    // it do the missing dialog and the unchanged status below show that the view model ignored the
    // answer.
    ASSERT_TRUE(waitUntil([&] { return s.snacks.shown.size() > snacks; })) << "the repository still reports";
    QCoreApplication::processEvents();
    EXPECT_EQ(s.dialogs.count(), 0);
    EXPECT_EQ(vm->pagingController()->status(), CinemaPagingController::LoadingFirstPage);
}

TEST(CinemaSearch, TheNewestSearchWins)
{
    CinemaStack s;
    s.server.on("GET", "/api/cinema/post/search", [](const FakeRequest &r) {
        const QString text = r.query.queryItemValue("text", QUrl::FullyDecoded);
        FakeReply reply = FakeReply::envelope(text == "first" ? posts(1, 1) : posts(20, 2));
        // The first search answers long after the second, so its result arrives when newer ones
        // are already in place.
        reply.delayMs = text == "first" ? 1500 : 0;
        return reply;
    });
    auto vm = s.viewModel();
    auto first = vm->runSearch(QStringLiteral("first"));
    // Makes sure that both searches really are under way together and that the older one was sent
    // first.
    ASSERT_TRUE(waitUntil([&] { return s.server.countOf("/api/cinema/post/search") == 1; }));
    auto second = vm->runSearch(QStringLiteral("second"));
    ASSERT_TRUE(waitFor(second));
    EXPECT_FALSE(vm->value().isLoading);
    // Waits for the outdated answer as well; the checks after it show that it changed neither the
    // loading flag nor the results.
    ASSERT_TRUE(waitFor(first));
    EXPECT_FALSE(vm->value().isLoading);
    ASSERT_TRUE(vm->hasSearchResult());
    EXPECT_EQ(titles(vm->searchResults()->posts()), (QStringList{"Film 20", "Film 21"}));
    EXPECT_FALSE(vm->searchFoundNothing());
}

TEST(CinemaSearch, FailuresAndTextsThatTravel)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        QStringList dialogs;
        bool foundNothing;
    };
    // A dialog appears only when the server sent a message, and it shows that text as it is. A
    // failure of either kind counts as nothing found, just like an empty list.
    const QList<Case> cases = {
        {"failure with a message", FakeReply::envelope(QJsonValue(), false, QStringLiteral("جستجو ممکن نیست")),
         {"جستجو ممکن نیست"}, true},
        {"failure without a message", FakeReply::withStatus(500), {}, true},
        {"nothing found", FakeReply::envelope(QJsonArray{}), {}, true},
        {"found", FakeReply::envelope(posts(1, 3)), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CinemaStack s;
        s.server.on("GET", "/api/cinema/post/search", [&](const FakeRequest &) { return c.reply; });
        auto vm = s.viewModel();
        // The ampersand would end the parameter if it were sent unescaped, and the plus sign and
        // the Persian letters must also come through encoding unchanged.
        auto done = vm->runSearch(QStringLiteral("C++ & فیلم"));
        EXPECT_FALSE(vm->searchFoundNothing()) << "neither the notice nor a grid while it runs";
        ASSERT_TRUE(waitFor(done));
        EXPECT_EQ(dialogTexts(s.dialogs), c.dialogs);
        EXPECT_EQ(vm->searchFoundNothing(), c.foundNothing);
        // Compares the decoded parameter as the server received it, so this covers the whole way
        // from the view model to the request.
        EXPECT_EQ(s.server.requestsTo("/api/cinema/post/search").last().query.queryItemValue("text", QUrl::FullyDecoded),
                  QStringLiteral("C++ & فیلم"));
    }
}

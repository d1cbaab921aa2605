/*
 * Runs the choice of a subtitle from the tap to the player's location, with a scripted server in
 * place of the real one and with dialogs, notices and opened locations recorded. A test builds a
 * stack, saves a movie source if links are wanted, scripts the links answer, and only then selects
 * a subtitle on a view model seeded with one item. The returned future stays open while the choice
 * dialog is up, so a test answers the dialog before it waits for that future. Opened locations are
 * compared whole and in places read back through the route table, as the player would do.
 */
#include "cinema_test_support.h"

#include "core/navigation/route_table.h"
#include "presentation/page/cinema/cinema_format.h"

#include <QPromise>

#include <gtest/gtest.h>

using namespace cinema_test;

namespace {

// The notice shown when no link suits the subtitle. The recorded notices carry a kind in front, so
// comparisons add "info:" to it.
const QString kNoVideo = QStringLiteral("ویدیویی برای این زیر نویس در مخزن فیلم پیدا نشد");

// An item with id 42 and the subtitle with id 7 of season 1, episode 1.
CinemaData seeded()
{
    // The item carries a second subtitle, id 8 of season 2, so the item spans two seasons while
    // the tests select the one of season 1. The title holds a space on purpose: it shows up as
    // "The%20Film" in the expected locations.
    CinemaData d;
    d.selectedItem = mediaPost(post(42, QStringLiteral("The Film"), 2001, 1, 0, 95, 8.1,
                                    QJsonArray{subtitle(7, 1, 1), subtitle(8, 2, 1)}));
    return d;
}

// Builds the subtitle through the model's own JSON reading. The ids, season and episode given here
// should match those in seeded() when the test means a subtitle of that item.
VeskSubtitle sub(int id, int season, int episode)
{
    return VeskSubtitle::fromJson(JsonValue::fromQJson(subtitle(id, season, episode)));
}

// The key videoUrl stands without "=" here, which the player's arguments read as no video, unlike
// an empty value.
const QString kWithoutVideo = QStringLiteral("/player?subtitleId=7&movieTitle=The%20Film&videoUrl&backgroundImage=%2Fc.jpg");

// The movie-source server answers the item's links with these plain tails on base address 1.
// When `heldUntil` is given, the answer waits until it has finished.
void serveLinks(CinemaStack &s, QList<std::tuple<int, int, QString, QString>> links,
                std::optional<QFuture<void>> heldUntil = {})
{
    // The handler runs later, when the request comes in, so it copies the links and the hold but
    // keeps the stack by reference; the stack must outlive every request. The tail is encrypted at
    // that moment with the server's own key, and "t" 1 names the base address it is joined to.
    s.server.on("GET", "/makhzan/content/*", [&s, links, heldUntil](const FakeRequest &) {
        QJsonArray list;
        for (const auto &[season, episode, quality, tail] : links)
            list.append(QJsonObject{{"a", season}, {"e", episode}, {"q", quality}, {"s", "700MB"},
                                    {"l", s.server.encrypt64(tail.toUtf8())}, {"t", 1}});
        FakeReply reply = FakeReply::text(QJsonDocument(QJsonObject{{"v", list}, {"m", QJsonValue()}, {"i", true}}).toJson());
        reply.heldUntil = heldUntil;
        return reply;
    });
}

// The path ends in 42, the id of the item in seeded(), so requests for another item would not be
// counted.
int linkRequests(CinemaStack &s) { return s.server.countOf("/makhzan/content/42"); }

} // namespace

TEST(CinemaChoice, WithoutASavedSourceThePlayerGetsTheSubtitleAlone)
{
    // No movie source is saved in this test, and that alone decides that the links are not asked
    // for.
    CinemaStack s;
    auto vm = s.viewModel(seeded());
    auto done = vm->onSubtitleSelect(sub(7, 1, 1));
    ASSERT_TRUE(waitFor(done));
    EXPECT_FALSE(vm->value().isLoading);
    // Comparing the whole list also proves that the player was opened exactly once.
    EXPECT_EQ(s.opened, QStringList{kWithoutVideo});
    EXPECT_EQ(linkRequests(s), 0) << "no \"/content\" request";
    EXPECT_EQ(s.dialogs.count(), 0);
    EXPECT_TRUE(s.snacks.shown.isEmpty());
    EXPECT_EQ(s.actions->names, QStringList{"MovieView:1"});
    // The player reads the absent video as none.
    const auto args = PlayerRouteArgs::fromQuery(RouteTable::match(s.opened[0]).query);
    EXPECT_EQ(args.subtitleId, 7);
    EXPECT_EQ(args.movieTitle, QStringLiteral("The Film"));
    EXPECT_FALSE(args.videoUrl.has_value());
    EXPECT_EQ(args.backgroundImage, QStringLiteral("/c.jpg"));
}

TEST(CinemaChoice, AMatchingLinkIsChosenAfterTheDialogCloses)
{
    CinemaStack s;
    s.saveMovieSource();
    // Two links fit season 1, episode 1 and the middle one belongs to episode 2. The choices must
    // leave that one out and keep the server's order for the rest.
    serveLinks(s, {{1, 1, "720p", "movie-42.mp4"}, {1, 2, "1080p", "other.mp4"}, {1, 1, "480p", "small.mp4"}});
    auto vm = s.viewModel(seeded());
    // Capturing starts before the selection, so the lines written while links are decrypted are
    // caught as well.
    LogCapture log;
    auto done = vm->onSubtitleSelect(sub(7, 1, 1));
    // The future can't be awaited yet, because it finishes only after the dialog has been
    // answered; the test waits for the dialog instead.
    ASSERT_TRUE(waitUntil([&] { return s.dialogs.count() == 1; }));
    EXPECT_TRUE(vm->value().isLoading) << "the overlay stays behind the open dialog";
    ArtDialogState *dialog = s.dialogs.last();
    EXPECT_EQ(dialog->typeIndex(), -1);
    EXPECT_FALSE(dialog->hasTitle());
    EXPECT_EQ(dialog->confirmText(), QStringLiteral("no_online_video"));
    // The value is ARGB: alpha 0x73 is 115 of 255, so the button is black at about 45 percent.
    EXPECT_EQ(dialog->confirmColor(), QColor::fromRgba(0x73000000));
    QStringList texts;
    for (const QVariant &c : vm->videoChoices())
        texts << c.toMap().value("text").toString();
    EXPECT_EQ(texts, (QStringList{"720p (700MB)", "480p (700MB)"}));

    // The index counts within the offered choices, not within the server's list. Here 0 is the
    // 720p link; 1 would be the 480p one, although that is third in the answer.
    vm->chooseVideo(0);
    ASSERT_TRUE(waitFor(done));
    EXPECT_FALSE(vm->value().isLoading);
    const QString address = QStringLiteral("https://cdn.example.org/films/movie-42.mp4");
    // Percent-encoding covers ":" and "/" too, so the whole address stays a single query value and
    // an "&" or "?" inside it could not split the location.
    EXPECT_EQ(s.opened, QStringList{QStringLiteral("/player?subtitleId=7&movieTitle=The%20Film&videoUrl=")
                                    + QString::fromLatin1(QUrl::toPercentEncoding(address))
                                    + QStringLiteral("&backgroundImage=%2Fc.jpg")});
    EXPECT_EQ(s.openedOverDialog, QList<bool>{false}) << "the dialog closes first";
    EXPECT_EQ(PlayerRouteArgs::fromQuery(RouteTable::match(s.opened[0]).query).videoUrl, address);
    // The log may name the chosen quality but not the address, which the server sends only in
    // encrypted form.
    EXPECT_FALSE(log.all().contains(QStringLiteral("movie-42.mp4"))) << "no decrypted address in the log";
    EXPECT_TRUE(log.all().contains(QStringLiteral("showSelectVideoDialog : 720p")));
}

// Servers name their folders and films as people do: such a link is offered and reaches the
// player as a valid address, and one already encoded is not encoded again.
TEST(CinemaChoice, LinksNamedWithSpacesAndBracketsReachThePlayerEncoded)
{
    // The address is what the player must receive after base and tail have been joined, encoded
    // and then decoded once from the location's query.
    struct Case
    {
        const char *name;
        QString base;
        QString tail;
        QString address;
    };
    // A space becomes %20 and square brackets become %5B and %5D, while parentheses stay as they
    // are. In the encoded case %20 must not turn into %2520, which would name another file. The
    // last case shows that the query is encoded as well and the port survives.
    const QList<Case> cases = {
        {"plain", "https://cdn.example.org/films/", "movie-42.mp4", "https://cdn.example.org/films/movie-42.mp4"},
        {"spaces in the folder and the name", "https://cdn.example.org/My Films/", "The Quiet Harbour.mp4",
         "https://cdn.example.org/My%20Films/The%20Quiet%20Harbour.mp4"},
        {"parentheses and brackets", "https://cdn.example.org/films/", "My Movie (2020) [720p].mkv",
         "https://cdn.example.org/films/My%20Movie%20(2020)%20%5B720p%5D.mkv"},
        {"already encoded", "https://cdn.example.org/My%20Films/", "My%20Movie%20%5B720p%5D.mkv",
         "https://cdn.example.org/My%20Films/My%20Movie%20%5B720p%5D.mkv"},
        {"a port and a query", "http://10.0.0.1:8080/a b/", "c.mp4?name=c d", "http://10.0.0.1:8080/a%20b/c.mp4?name=c%20d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CinemaStack s;
        // Replaces the base addresses before the view model asks for anything; the id 1 has to
        // stay, because serveLinks refers to it.
        s.server.baseAddresses = {{1, c.base}};
        s.saveMovieSource();
        serveLinks(s, {{1, 1, "720p", c.tail}});
        auto vm = s.viewModel(seeded());
        auto done = vm->onSubtitleSelect(sub(7, 1, 1));
        // A link that is left out lets the future finish with no dialog. Watching for that too
        // makes the next line fail at once instead of after the full wait.
        ASSERT_TRUE(waitUntil([&] { return s.dialogs.count() == 1 || done.isFinished(); }));
        ASSERT_EQ(s.dialogs.count(), 1) << "the link was left out";
        EXPECT_TRUE(s.snacks.shown.isEmpty());
        vm->chooseVideo(0);
        ASSERT_TRUE(waitFor(done));
        ASSERT_EQ(s.opened.size(), 1);
        EXPECT_EQ(PlayerRouteArgs::fromQuery(RouteTable::match(s.opened[0]).query).videoUrl, c.address);
        EXPECT_TRUE(CinemaFormat::isPlayableAddress(c.address));
    }
}

TEST(CinemaChoice, DialogWaysOut)
{
    struct Case
    {
        const char *name;
        // Receives the view model as well as the dialog, because a choice is made through the view
        // model and the other ways out through the dialog.
        std::function<void(CinemaViewModel &, ArtDialogState &)> close;
        QStringList opened;
    };
    // Confirming opens the player without video, a tap beside the dialog opens nothing. With a
    // single link, choice 5 must be ignored and leave the dialog open, so that case still needs
    // the tap to let the future finish.
    const QList<Case> cases = {
        {"no online video", [](CinemaViewModel &, ArtDialogState &d) { d.confirm(); }, {kWithoutVideo}},
        {"a tap beside it", [](CinemaViewModel &, ArtDialogState &d) { d.barrierTapped(); }, {}},
        {"a choice out of range", [](CinemaViewModel &vm, ArtDialogState &d) { vm.chooseVideo(5); d.barrierTapped(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CinemaStack s;
        s.saveMovieSource();
        serveLinks(s, {{1, 1, "720p", "movie-42.mp4"}});
        auto vm = s.viewModel(seeded());
        auto done = vm->onSubtitleSelect(sub(7, 1, 1));
        ASSERT_TRUE(waitUntil([&] { return s.dialogs.count() == 1; }));
        c.close(*vm, *s.dialogs.last());
        ASSERT_TRUE(waitFor(done));
        EXPECT_EQ(s.opened, c.opened);
        // Holds for an empty list too, so it also fits the cases that open nothing.
        EXPECT_TRUE(std::none_of(s.openedOverDialog.begin(), s.openedOverDialog.end(), [](bool b) { return b; }));
        EXPECT_FALSE(vm->value().isLoading);
    }
}

TEST(CinemaChoice, LinksThatDoNotServeTheSubtitle)
{
    struct Case
    {
        const char *name;
        QList<std::tuple<int, int, QString, QString>> links;
        // An empty list keeps the base addresses the fake server starts with.
        QList<std::pair<int, QString>> baseAddresses;
    };
    const QList<Case> cases = {
        {"no link of that season and episode", {{2, 1, "720p", "movie-42.mp4"}, {1, 2, "720p", "x.mp4"}}, {}},
        {"no links at all", {}, {}},
        {"a file address", {{1, 1, "720p", "passwd"}}, {{1, "file:///etc/"}}},
        {"a bare path", {{1, 1, "720p", "passwd"}}, {{1, "/etc/"}}},
        {"the player's own scheme", {{1, 1, "720p", "x"}}, {{1, "av://lavfi:"}}},
        {"a web scheme without a host", {{1, 1, "720p", "x.mp4"}}, {{1, "https:///"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CinemaStack s;
        if (!c.baseAddresses.isEmpty())
            s.server.baseAddresses = c.baseAddresses;
        s.saveMovieSource();
        serveLinks(s, c.links);
        auto vm = s.viewModel(seeded());
        // The future can be awaited directly, since no dialog holds it open. If one did appear,
        // this wait would fail.
        ASSERT_TRUE(waitFor(vm->onSubtitleSelect(sub(7, 1, 1))));
        EXPECT_EQ(s.dialogs.count(), 0) << "nothing to choose from";
        EXPECT_EQ(s.snacks.shown, QStringList{QStringLiteral("info:") + kNoVideo});
        EXPECT_EQ(s.opened, QStringList{kWithoutVideo});
    }
}

TEST(CinemaChoice, FailingLinksOfferRetryAndViewingWithoutVideo)
{
    CinemaStack s;
    s.saveMovieSource();
    s.server.on("GET", "/makhzan/content/*", [](const FakeRequest &) { return FakeReply::withStatus(500); });
    auto vm = s.viewModel(seeded());
    auto done = vm->onSubtitleSelect(sub(7, 1, 1));
    // Unlike the choice dialog, the error dialog does not hold the future: it finishes while the
    // dialog is still open, and the buttons act on their own afterwards.
    ASSERT_TRUE(waitFor(done));
    ASSERT_EQ(s.dialogs.count(), 1);
    ArtDialogState *error = s.dialogs.last();
    EXPECT_EQ(error->title(), QStringLiteral("خطای اتصال به مخزن ویدیو"));
    EXPECT_EQ(error->text(), QStringLiteral("اتصال به مخزن ویدیو انجام نشد. اتصال دستگاه به اینترنت را بررسی کرده و مجددا امتحان کنید "));
    EXPECT_FALSE(error->barrierDismissible());
    EXPECT_EQ(error->confirmText(), QStringLiteral("مشاهده بدون ویدیو"));
    EXPECT_EQ(error->denyText(), QStringLiteral("تلاش مجدد"));
    EXPECT_TRUE(error->hasCancel());
    EXPECT_TRUE(s.opened.isEmpty());
    EXPECT_EQ(linkRequests(s), 1);

    // The retry sends a new request whose future the test doesn't hold, so its end is seen from a
    // second dialog together with the end of loading.
    error->deny(); // retry
    ASSERT_TRUE(waitUntil([&] { return s.dialogs.count() == 2 && !vm->value().isLoading; }));
    EXPECT_EQ(linkRequests(s), 2);
    EXPECT_TRUE(error->isFinished());
    // The dialog is taken afresh from the stack, because the first one has finished. Its
    // confirmation opens the player at once, with no wait in between.
    s.dialogs.last()->confirm(); // view without video
    EXPECT_EQ(s.opened, QStringList{kWithoutVideo});

    // Close does nothing more.
    const int before = int(s.opened.size());
    // The server still fails, so this selection ends in a further error dialog, which is then
    // cancelled. Pending events are run before the count is compared, so an opening that was
    // merely queued would be noticed.
    ASSERT_TRUE(waitFor(vm->onSubtitleSelect(sub(7, 1, 1))));
    s.dialogs.last()->cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.opened.size(), before);
}

TEST(CinemaChoice, LeavingBeforeTheAnswerOpensNothing)
{
    struct Case
    {
        const char *name;
        // Each answer is held until the page has gone.
        std::function<void(CinemaStack &, QFuture<void>)> serve;
    };
    // The three ways an answer can turn out, each of which would show something on an open page: a
    // choice dialog, an error dialog or a notice. All have to stay silent once the page has gone.
    const QList<Case> cases = {
        {"links found", [](CinemaStack &s, QFuture<void> held) { serveLinks(s, {{1, 1, "720p", "movie-42.mp4"}}, held); }},
        {"links failing", [](CinemaStack &s, QFuture<void> held) {
             s.server.on("GET", "/makhzan/content/*", [held](const FakeRequest &) {
                 FakeReply r = FakeReply::withStatus(500);
                 r.heldUntil = held;
                 return r;
             });
         }},
        {"no link for the subtitle", [](CinemaStack &s, QFuture<void> held) { serveLinks(s, {}, held); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CinemaStack s;
        s.saveMovieSource();
        QPromise<void> answer;
        // A promise has to be started before its future counts as running; the answer is then held
        // until finish() is called below.
        answer.start();
        c.serve(s, answer.future());
        auto vm = s.viewModel(seeded());
        auto done = vm->onSubtitleSelect(sub(7, 1, 1));
        // Waiting for the request to arrive puts the disposal between question and answer.
        // Disposing earlier would test a page that never asked.
        ASSERT_TRUE(waitUntil([&] { return linkRequests(s) == 1; }));
        vm->dispose(); // Escape under the overlay
        answer.finish();
        // The future must still finish after the disposal; otherwise whatever waits on it would
        // hang.
        ASSERT_TRUE(waitFor(done));
        EXPECT_TRUE(s.opened.isEmpty());
        EXPECT_EQ(s.dialogs.count(), 0);
        // Only notices of the "info:" kind are ruled out here; a notice of another kind would not
        // fail the test.
        EXPECT_TRUE(std::none_of(s.snacks.shown.begin(), s.snacks.shown.end(),
                                 [](const QString &t) { return t.startsWith("info:"); }));
        EXPECT_TRUE(s.actions->names.isEmpty());
    }
}

TEST(CinemaChoice, PlayerLocationKeepsItsKeysInOrder)
{
    // The "&" in the title must become %26, or the title would end after "A " and the rest would
    // read as another key.
    EXPECT_EQ(CinemaViewModel::playerLocation("7", "A & B", QStringLiteral("https://h/x y.mp4"), QStringLiteral("/c.jpg")),
              QStringLiteral("/player?subtitleId=7&movieTitle=A%20%26%20B&videoUrl=https%3A%2F%2Fh%2Fx%20y.mp4&backgroundImage=%2Fc.jpg"));
    // An empty title keeps its "=", while an absent video or background leaves the bare key. The
    // two forms keep "empty" and "none" apart when the location is read back.
    EXPECT_EQ(CinemaViewModel::playerLocation("7", "", std::nullopt, std::nullopt),
              QStringLiteral("/player?subtitleId=7&movieTitle=&videoUrl&backgroundImage"));
    const auto args = PlayerRouteArgs::fromQuery(
        RouteTable::match(CinemaViewModel::playerLocation("7", "A & B", std::nullopt, std::nullopt)).query);
    EXPECT_EQ(args.movieTitle, QStringLiteral("A & B"));
    EXPECT_FALSE(args.videoUrl.has_value());
    EXPECT_FALSE(args.backgroundImage.has_value());
}

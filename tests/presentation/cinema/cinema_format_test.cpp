/*
 * Checks the texts, flags and image addresses that CinemaFormat makes for cards, details pages and
 * buttons. The cases build an item or subtitle as JSON with the support helpers, pass it through
 * the real models and read the result from the returned map by key. Expected texts taken from
 * Strings follow whatever language is set, while those written out hold for one language only. The
 * last test changes the language of the shared Localization instance and sets it to en_US at its
 * end.
 */
#include "cinema_test_support.h"

#include "core/util/localization.h"
#include "presentation/page/cinema/cinema_format.h"
#include "presentation/resource/strings.h"

#include <gtest/gtest.h>

using namespace cinema_test;

TEST(CinemaFormat, DurationsAndScores)
{
    // Minutes turn into hours and minutes: 95 is 1 hour and 35 minutes, so "01:35". Hours are
    // padded to two digits but not cut or wrapped into days, so 6000 gives "100:00".
    const QList<std::pair<int, QString>> durations = {{0, "00:00"}, {61, "01:01"}, {95, "01:35"}, {6000, "100:00"}};
    for (const auto &[minutes, text] : durations)
        EXPECT_EQ(CinemaFormat::duration(minutes), text) << minutes;
    // A score shows at least one decimal and keeps a second when it has one: 8 gives "8.0/10" and
    // 7.25 stays "7.25/10".
    const QList<std::pair<double, QString>> scores = {{8, "8.0/10"}, {7.25, "7.25/10"}, {0, "0.0/10"}, {9.9, "9.9/10"}};
    for (const auto &[score, text] : scores)
        EXPECT_EQ(CinemaFormat::score(score), text) << score;
}

TEST(CinemaFormat, CardTexts)
{
    struct Case
    {
        const char *name;
        QJsonObject json;
        QString yearText;
        bool showRating;
        QString posterUrl;
    };
    // The year is left out when the title already contains it, as in "Blade Runner 2049". Rating
    // code 0 hides the rating on the card and code 2 shows it. An item without a poster path gets
    // an empty address, not the bare server address, which would be requested as an image.
    const QList<Case> cases = {
        {"year not in the title", post(1, "Heat", 1995), "(1995)", false, "http://img.test/p.jpg"},
        {"year in the title", post(2, "Blade Runner 2049", 2049), "", false, "http://img.test/p.jpg"},
        {"a rating code", post(3, "Up", 2009, 1, 2), "(2009)", true, "http://img.test/p.jpg"},
        {"no poster path", post(4, "Void", 2000, 1, 0, 95, 8.1, {}, {}, ""), "(2000)", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap card = CinemaFormat::card(mediaPost(c.json), QStringLiteral("http://img.test/"));
        EXPECT_EQ(card.value("yearText").toString(), c.yearText);
        EXPECT_EQ(card.value("showRating").toBool(), c.showRating);
        EXPECT_EQ(card.value("posterUrl").toString(), c.posterUrl);
        EXPECT_EQ(card.value("kindText").toString(), Strings::category_movie());
    }
    // The details page shows the rating's label whatever the code.
    const QVariantMap details = CinemaFormat::details(mediaPost(post(3, "Up", 2009, 1, 2)), QStringLiteral("http://img.test/"));
    // Code 2 reads "PG".
    EXPECT_EQ(details.value("ratingText").toString(), QStringLiteral("PG"));
}

TEST(CinemaFormat, SubtitlesGroupedBySeason)
{
    struct Case
    {
        const char *name;
        QList<std::pair<int, int>> subtitles; // season, episode
        QList<int> seasons;
        QList<int> sizes;
    };
    // Seasons are not sorted: 2, 1, 2 gives the groups 2 and 1, and the later subtitle of season 2
    // joins the first group instead of opening a third. Season 0 forms a group of its own.
    const QList<Case> cases = {
        {"seasons 0 and 1", {{0, 0}, {1, 1}}, {0, 1}, {1, 1}},
        {"seasons 2, 1, 2", {{2, 1}, {1, 1}, {2, 2}}, {2, 1}, {2, 1}},
        {"none", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<VeskSubtitle> list;
        // Raised before each use, so every subtitle gets an id of its own, starting at 1.
        int id = 0;
        for (const auto &[season, episode] : c.subtitles)
            list << VeskSubtitle::fromJson(JsonValue::fromQJson(subtitle(++id, season, episode)));
        const auto groups = CinemaFormat::groupBySeason(list);
        QList<int> seasons, sizes;
        for (const auto &[season, subs] : groups) {
            seasons << season;
            sizes << int(subs.size());
        }
        EXPECT_EQ(seasons, c.seasons);
        EXPECT_EQ(sizes, c.sizes);
    }
    // Season 0 means no season, so the header carries no number, but it does end in a space that
    // the comparison has to include.
    EXPECT_EQ(CinemaFormat::seasonHeader(0), Strings::links() + " ");
    EXPECT_EQ(CinemaFormat::seasonHeader(1), Strings::links() + " (" + Strings::season() + " 1)");
    // Group order is first appearance; inside a group, list order.
    QList<VeskSubtitle> list;
    // Ids 1 and 3 share season 2 with id 2 of season 1 between them, so the first group must hold
    // 1 and then 3.
    for (auto [id, season] : QList<std::pair<int, int>>{{1, 2}, {2, 1}, {3, 2}})
        list << VeskSubtitle::fromJson(JsonValue::fromQJson(subtitle(id, season, 1)));
    const auto groups = CinemaFormat::groupBySeason(list);
    EXPECT_EQ(groups[0].second[0].id, 1);
    EXPECT_EQ(groups[0].second[1].id, 3);
}

TEST(CinemaFormat, ButtonTexts)
{
    struct Case
    {
        int season, episode;
        QString text;
    };
    // A zero drops its part together with the label, and the two parts do so independently: season
    // 0 with episode 3 names only the episode.
    const QList<Case> cases = {
        {0, 0, Strings::view_cinema_item()},
        {2, 0, Strings::season() + " : 2 " + Strings::view_cinema_item()},
        {0, 3, Strings::episode() + " : 3 " + Strings::view_cinema_item()},
        {1, 4, Strings::season() + " : 1 " + Strings::episode() + " : 4 " + Strings::view_cinema_item()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CinemaFormat::subtitleButtonText(
                      VeskSubtitle::fromJson(JsonValue::fromQJson(subtitle(1, c.season, c.episode)))),
                  c.text);
    DownloadLink link;
    link.quality = "720p";
    link.size = "700MB";
    EXPECT_EQ(CinemaFormat::linkButtonText(link), QStringLiteral("720p (700MB)"));
}

TEST(CinemaFormat, PlayableAddresses)
{
    const QList<std::pair<QString, bool>> cases = {
        {"https://cdn.example.org/a.mp4", true}, {"http://10.0.0.1:8080/a.mp4", true},
        {"HTTPS://cdn.example.org/a.mp4", true}, {"file:///etc/passwd", false}, {"/etc/passwd", false},
        {"passwd", false}, {"av://lavfi:sine", false}, {"https:///a.mp4", false}, {"ytdl://x", false},
        {"", false}};
    for (const auto &[address, playable] : cases)
        EXPECT_EQ(CinemaFormat::isPlayableAddress(address), playable) << address.toStdString();
}

TEST(CinemaFormat, DetailsFacts)
{
    // In "t", 4 marks an actor and 1 a director. The first director has no name and the second has
    // one, which shows whether a nameless director is skipped.
    const QJsonArray people{
        QJsonObject{{"p", QJsonObject{{"i", 1}, {"n", "Actor One"}, {"m", QJsonObject{{"m", "/a1.jpg"}}}}}, {"t", 4}, {"o", 1}},
        QJsonObject{{"p", QJsonObject{{"i", 2}, {"m", QJsonObject{}}}}, {"t", 1}, {"o", 2}},
        QJsonObject{{"p", QJsonObject{{"i", 3}, {"n", "Second Director"}, {"m", QJsonObject{}}}}, {"t", 1}, {"o", 3}},
    };
    const QVariantMap d = CinemaFormat::details(mediaPost(post(1, "X", 2000, 5, 0, 45, 7, {}, people)),
                                                QStringLiteral("http://img.test/"));
    EXPECT_TRUE(d.value("hasDirector").toBool());
    // The first director counts even without a name, so hasDirector is true while the name is
    // empty; "Second Director" is not taken in its place.
    EXPECT_EQ(d.value("directorName").toString(), QString()) << "the first director, whose name is absent";
    // The label depends on the item's kind, and kind 5 takes the one for a series.
    EXPECT_EQ(d.value("directorLabel").toString(), Strings::get("series_director"));
    const QVariantList actors = d.value("actors").toList();
    ASSERT_EQ(actors.size(), 1);
    // The base ends in a slash and the path begins with one; the joined address must have just one
    // between host and file.
    EXPECT_EQ(actors[0].toMap().value("imageUrl").toString(), QStringLiteral("http://img.test/a1.jpg"));
    EXPECT_EQ(d.value("durationText").toString(), QStringLiteral("45 ") + Strings::minutes());

    // An item built from defaults, with no people, gives empty lists and a false flag.
    const QVariantMap plain = CinemaFormat::details(mediaPost(post(2)), QStringLiteral("http://img.test/"));
    EXPECT_FALSE(plain.value("hasDirector").toBool());
    EXPECT_TRUE(plain.value("actors").toList().isEmpty());
    EXPECT_TRUE(plain.value("panels").toList().isEmpty());
}

// The main language in the interface's language; codes that no locale names
// ("zxx", "qbo", "cmn") read as words too, never as bare codes.
TEST(CinemaFormat, MainLanguageInTheInterfaceLanguage)
{
    // The instance is shared by all tests of the process, so a language set here stays in force
    // for those that run after it.
    auto &l10n = Localization::instance();
    // Stands in for storing the chosen language: it returns a finished future and writes nothing,
    // so the switches below leave no saved setting behind.
    auto save = [](const QString &) { return QtFuture::makeReadyFuture(); };
    // Translations are loaded just once, as another test in the same process may have done it
    // already.
    if (!l10n.isLoaded())
        ASSERT_TRUE(waitFor(l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"), QStringLiteral("en_US"), save)));
    struct Case
    {
        const char *locale;
        int code;
        QString text;
    };
    // Codes 1, 9 and 10 are tried in both languages, so a text left over from the previous locale
    // would show. The ordinary name "English" and the special ones, such as "No language" for 10,
    // must all come out as words.
    const QList<Case> cases = {
        {"en_US", 1, "English"},
        {"en_US", 9, "Mandarin"},
        {"en_US", 10, "No language"},
        {"en_US", 40, "Other"},
        {"fa_IR", 1, "انگلیسی"},
        {"fa_IR", 9, "ماندارین"},
        {"fa_IR", 10, "بدون گفتار"},
        {"fa_IR", 41, "ایسلندی"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.code));
        // The switch is asynchronous and has to be complete before the details are built, because
        // the text is looked up at that moment.
        ASSERT_TRUE(waitFor(l10n.setLocale(QString::fromLatin1(c.locale))));
        QJsonObject json = post(1, "X");
        // Replaces the whole "l" object: "p" is the main language, and the empty "o" keeps others
        // out of the text.
        json["l"] = QJsonObject{{"p", c.code}, {"o", QJsonArray{}}};
        EXPECT_EQ(CinemaFormat::details(mediaPost(json), QStringLiteral("http://img.test/")).value("languageText").toString(),
                  c.text);
    }
    QJsonObject unknown = post(1, "X");
    // Code 0 stands for no known language. Both sides of the comparison are read in the last
    // locale of the loop, so the text itself need not be written out.
    unknown["l"] = QJsonObject{{"p", 0}, {"o", QJsonArray{}}};
    EXPECT_EQ(CinemaFormat::details(mediaPost(unknown), QStringLiteral("http://img.test/")).value("languageText").toString(),
              Strings::get("category_unknown"));
    // Puts English in place for the tests that follow in this process, since the loop ends in
    // Persian.
    ASSERT_TRUE(waitFor(l10n.setLocale(QStringLiteral("en_US"))));
}

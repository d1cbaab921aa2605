// The canned catalogue of the "test" environment holds together: every image
// its items name is served by the program's own server at the address the
// views make of it, every subtitle has a canned film to play, and the canned
// subtitle is timed to that film with its word tips on their words.
#include "core/models/download_link.h"
#include "core/models/get_recent_post_response_model.h"
#include "core/models/media_post.h"
#include "core/models/vesk_subtitle.h"
#include "core/util/json/json_value.h"
#include "data/service/mock/canned_content_server.h"
#include "page/cinema/cinema_format.h"
#include "support/future_wait.h"
#include "widget/video_play/subtitle_word.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The tests read the assets from the bin directory of the build tree. The path is joined at
// compile time, so VESK_BINARY_DIR has to be defined as a string literal.
const QString kBin = QStringLiteral(VESK_BINARY_DIR "/bin/");

// Uses EXPECT because an ASSERT can't return out of a function that has a result. A missing file
// is reported with its path, and the caller goes on with the parse of empty bytes.
JsonValue readAsset(const QString &path)
{
    QFile file(kBin + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return JsonValue::parse(file.readAll());
}

// Every item of the three catalogue answers.
QList<MediaPost> cannedItems()
{
    // The payload of each answer lies under "v": for the home answer an object with five lists,
    // for the two search answers a plain array. An item found in more than one list is kept each
    // time, so counts taken from this list are not counts of distinct films.
    QList<MediaPost> items;
    const GetRecentPostResponseModel home =
        GetRecentPostResponseModel::fromJson(readAsset("assets/json/mock/cinema/api_cinema_post_getrecent.json")["v"]);
    for (const auto *list : {&home.movies, &home.series, &home.musics, &home.stories, &home.demos})
        items += *list;
    for (const char *asset : {"assets/json/mock/cinema/api_cinema_post_search.json",
                              "assets/json/mock/cinema/api_cinema_post_pagedsearch.json"}) {
        const JsonValue answer = readAsset(QString::fromLatin1(asset));
        for (const JsonValue &item : answer["v"].toArray())
            items += MediaPost::fromJson(item);
    }
    return items;
}

// Asks ffprobe for the bare duration, blocking for at most 30 seconds. If the tool can't be
// started or prints nothing, the empty output converts to 0, which the caller's lower limit on the
// length turns into a failure.
double filmSeconds(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    probe.waitForFinished(30000);
    return probe.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

TEST(CannedCatalogue, EveryImageOfEveryItemIsServedAtTheAddressTheViewsMake)
{
    CannedContentServer server(kBin + QStringLiteral("assets/canned"));
    ASSERT_TRUE(server.start());
    // A set, because the card and the details may name the same poster and items may repeat; each
    // address is then fetched once.
    QSet<QString> addresses;
    int home = 0;
    for (const MediaPost &post : cannedItems()) {
        // The server's own address is passed as the image base, so the addresses are built by the
        // same formatting code the views use and point at the running server.
        const QVariantMap details = CinemaFormat::details(post, server.address());
        addresses << CinemaFormat::card(post, server.address()).value("posterUrl").toString()
                  << details.value("posterUrl").toString()
                  << CinemaFormat::imageUrl(server.address(), post.image.background.m);
        for (const QVariant &actor : details.value("actors").toList())
            addresses << actor.toMap().value("imageUrl").toString();
        ++home;
    }
    // Guards the loop below against passing on an empty catalogue. The 15 distinct addresses
    // expected next are 6 posters, 6 backgrounds and 3 actors; a path shared by two items counts
    // once.
    ASSERT_GE(home, 6);
    // Posters, covers and at least a few actors.
    EXPECT_GE(addresses.size(), 6 + 6 + 3);

    QNetworkAccessManager network;
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // Stops before the request is sent, so no address outside the local server is ever
        // fetched. An empty address, as from an item without a picture path, fails here too.
        ASSERT_TRUE(address.startsWith(server.address()));
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address)));
        // The reply arrives through the event loop, so the test has to wait for it before it reads
        // the status and body. A reply left behind by a failed ASSERT is still owned by the
        // network manager.
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Status 200 alone would also be met by a body that is no picture, so the bytes are
        // decoded. An image that fails to load has width 0 and misses the minimum of 100 as well.
        QImage image;
        EXPECT_TRUE(image.loadFromData(reply->readAll())) << "not an image";
        EXPECT_GE(image.width(), 100);
        reply->deleteLater();
    }
}

TEST(CannedCatalogue, EverySubtitleHasACannedFilmForItsSeasonAndEpisode)
{
    // One list of links is checked against the subtitles of all items, since the canned answer
    // does not depend on the item asked for.
    QList<DownloadLink> links;
    const JsonValue answer = readAsset("assets/json/mock/makhzan/api_makhzan_getdownloadlinks.json");
    for (const JsonValue &link : answer["v"].toArray())
        links += DownloadLink::fromJson(link);
    ASSERT_FALSE(links.isEmpty());
    int subtitles = 0;
    for (const MediaPost &post : cannedItems()) {
        EXPECT_FALSE(post.subtitles.isEmpty()) << post.englishTitle().toStdString() << " has no subtitle";
        for (const VeskSubtitle &subtitle : post.subtitles) {
            ++subtitles;
            // Season and episode must both agree: a subtitle of season 1, episode 2 is not served
            // by a link of season 1, episode 1. Quality plays no part in the match.
            const bool playable = std::any_of(links.cbegin(), links.cend(), [&](const DownloadLink &l) {
                return l.season == subtitle.season && l.episode == subtitle.episode;
            });
            EXPECT_TRUE(playable) << post.englishTitle().toStdString() << " season " << subtitle.season << " episode "
                                  << subtitle.episode;
        }
    }
    EXPECT_GE(subtitles, 7);
    // The link's quality is part of the file name, so "360p" needs canned-360p.mp4. A new quality
    // in the JSON therefore needs a film of that name beside the others.
    for (const DownloadLink &link : links)
        EXPECT_TRUE(QFile::exists(kBin + QStringLiteral("assets/canned/films/canned-%1.mp4").arg(link.quality)))
            << link.quality.toStdString();
}

TEST(CannedCatalogue, TheSubtitleIsTimedToTheFilmWithItsTipsOnTheirWords)
{
    const VeskSubtitle subtitle =
        VeskSubtitle::fromJson(readAsset("assets/json/mock/cinema/api_cinema_subtitle_getdetails.json")["v"]);
    ASSERT_GE(subtitle.sentences.size(), 5);
    // Starts far above any real length so the first film replaces it. The shorter of the two films
    // sets the limit, so the sentences fit whichever quality is played.
    double shortest = 1e9;
    for (const char *quality : {"360p", "240p"})
        shortest = std::min(shortest, filmSeconds(kBin + QStringLiteral("assets/canned/films/canned-%1.mp4").arg(quality)));
    ASSERT_GT(shortest, 10.0);

    // Matches a single character of the block U+0600 to U+06FF, so a native line may also hold
    // digits, Latin letters or punctuation.
    static const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    int tipped = 0;
    // With 0 as the start, the first sentence may begin at once but not at a negative time. A
    // sentence may begin exactly where the one before it ended.
    int previousEnd = 0;
    for (const VeskSentence &s : subtitle.sentences) {
        SCOPED_TRACE(s.text.toStdString());
        EXPECT_FALSE(s.text.trimmed().isEmpty());
        EXPECT_TRUE(persian.match(s.nativeText).hasMatch()) << "a Persian line";
        EXPECT_GE(s.startMs, previousEnd) << "in order, none over another";
        EXPECT_GE(s.endMs - s.startMs, 2000) << "long enough to read";
        EXPECT_LE(s.endMs, shortest * 1000) << "within the film";
        previousEnd = s.endMs;

        // The keys keep the order of the tips, so position t in this list is the tipIndex that the
        // tokenizer puts on the marked word, and the loop below relies on that.
        QList<SubtitleTipKey> keys;
        for (const WordTip &tip : s.wordTips)
            keys.append({tip.wordIndex, tip.description.has_value()});
        const QList<SubtitleWord> words = SubtitleWords::tokenize(s.text, keys);
        for (qsizetype t = 0; t < s.wordTips.size(); ++t) {
            const WordTip &tip = s.wordTips.at(t);
            // Both optionals are needed below or by the viewer's tip, and wordText is dereferenced
            // in the next messages, so the test stops here when one is absent.
            ASSERT_TRUE(tip.wordText && tip.description);
            const auto word = std::find_if(words.cbegin(), words.cend(),
                                           [&](const SubtitleWord &w) { return w.tipIndex == int(t); });
            // Must come before the word is read, since the end iterator can't be dereferenced.
            ASSERT_NE(word, words.cend()) << "the tip on " << tip.wordText->toStdString() << " marks no word";
            // Only the word from the sentence loses its punctuation: "Harbour," becomes "harbour".
            // The tip's text is just lowered, so it has to be written with plain letters a to z,
            // without spaces or apostrophes.
            EXPECT_EQ(word->text.toLower().remove(QRegularExpression(QStringLiteral("[^a-z]"))), tip.wordText->toLower());
            ++tipped;
        }
    }
    EXPECT_GE(tipped, 2);
}

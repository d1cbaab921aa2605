/*
 * Turns catalogue records into the texts and QML maps that the pages show. The small functions
 * format one fact each, and card() and details() combine them into maps; details() also sorts
 * people by crew type and groups the subtitles into panels. Nothing is kept between calls.
 * Translated words are fetched through Strings::get while a text is being built, so a finished map
 * keeps the words it was built with.
 */
#include "cinema_format.h"

#include "core/models/country_type.h"
#include "core/models/crew_type.h"
#include "core/models/language_type.h"
#include "core/models/mpaa.h"
#include "core/util/localization.h"
#include "presentation/resource/strings.h"

#include <QLocale>
#include <QUrl>

namespace CinemaFormat {

QString duration(int minutes)
{
    // A negative length counts as 0 and gives "00:00".
    const int m = qMax(0, minutes);
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString realNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Only plain whole numbers get the ".0": 7.5 already has its point, 1e+20 has an exponent, and
    // "nan" and "inf" are recognised by their letters.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

QString score(double rating) { return realNumber(rating) + QStringLiteral("/10"); }

QString yearSuffix(const QString &englishTitle, int year)
{
    const QString digits = QString::number(year);
    // A plain substring test: the title "1917" with year 1917 gives an empty text, while "Alien"
    // with 1979 gives "(1979)".
    if (englishTitle.contains(digits))
        return {};
    return QLatin1Char('(') + digits + QLatin1Char(')');
}

QString imageUrl(const QString &imageHost, const std::optional<QString> &path)
{
    // Trimming serves this test only: a path of nothing but spaces counts as empty, but any other
    // path is used with its spaces.
    if (!path || path->trimmed().isEmpty())
        return {};
    QString p = *path;
    // Leading slashes go, so "/a.jpg" and "a.jpg" give the same address. The host is put in front
    // as it stands and has to bring its own closing slash.
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return imageHost + p;
}

QString categoryName(EpisodeContentType type)
{
    return Strings::get(QStringLiteral("category_") + episodeContentTypeLabel(type));
}

QString categoryColor(EpisodeContentType type) { return episodeContentTypeColor(type); }

QString directorLabel(EpisodeContentType type)
{
    return Strings::get(episodeContentTypeLabel(type) + QStringLiteral("_director"));
}

QString languageName(LanguageType language)
{
    // The unknown language has its own text and never reaches the lookup by name.
    if (language == LanguageType::Unknown)
        return Strings::get("category_unknown");
    // The translation of the English name when the translation file has one;
    // else the enumeration's own name in the interface's language (every code
    // has both, also those no locale names, such as "zxx" and "qbo").
    const QString english = languageTypeName(language);
    const QString translated = Strings::get(english);
    // A result equal to the key counts as no translation, so a translation spelt just like the
    // English name takes the fallback below as well.
    if (translated != english)
        return translated;
    return Localization::instance().languageCode() == QLatin1String("fa") ? languageTypeLocalName(language) : english;
}

QList<std::pair<int, QList<VeskSubtitle>>> groupBySeason(const QList<VeskSubtitle> &subtitles)
{
    QList<std::pair<int, QList<VeskSubtitle>>> groups;
    for (const VeskSubtitle &s : subtitles) {
        // The search goes through the groups in the order they were made, which keeps first-seen
        // order without sorting: seasons 2, 1, 2 give group 2 with two subtitles, then group 1
        // with one.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == s.season; });
        if (it == groups.end())
            groups.append({s.season, {s}});
        else
            it->second.append(s);
    }
    return groups;
}

QString seasonHeader(int season)
{
    // The space is added before the season is known, so the header for season 0 ends in it.
    QString text = Strings::get("links") + QLatin1Char(' ');
    if (season != 0)
        text += QLatin1Char('(') + Strings::get("season") + QLatin1Char(' ') + QString::number(season) + QLatin1Char(')');
    return text;
}

QString subtitleButtonText(const VeskSubtitle &subtitle)
{
    QStringList parts;
    // Season and episode are tested separately, so either can show without the other; with both 0
    // the closing text stands alone.
    if (subtitle.season != 0)
        parts << Strings::get("season") + QStringLiteral(" : ") + QString::number(subtitle.season);
    if (subtitle.episode != 0)
        parts << Strings::get("episode") + QStringLiteral(" : ") + QString::number(subtitle.episode);
    parts << Strings::get("view_cinema_item");
    return parts.join(QLatin1Char(' '));
}

QString linkButtonText(const DownloadLink &link) { return link.quality + QStringLiteral(" (") + link.size + QLatin1Char(')'); }

bool isPlayableAddress(const QString &address)
{
    // As strict as the player: the movie source's links reach here already encoded.
    const QUrl url(address, QUrl::StrictMode);
    // Strict parsing reports a malformed address as invalid instead of repairing it, so such an
    // address is refused here.
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Card keys: id, title, yearText, posterUrl, scoreText, durationText,
// kindText, kindColor, showRating, ratingText, post (the MediaPost itself).
QVariantMap card(const MediaPost &post, const QString &imageHost)
{
    // An mpaa code of 0 turns showRating off, though ratingText is filled in either way. The whole
    // post travels in the map next to its texts.
    return {
        {QStringLiteral("id"), post.id},
        {QStringLiteral("title"), post.title.englishTitle},
        {QStringLiteral("yearText"), yearSuffix(post.title.englishTitle, post.info.year)},
        {QStringLiteral("posterUrl"), imageUrl(imageHost, post.image.poster.m)},
        {QStringLiteral("scoreText"), score(post.score.imdb.rating)},
        {QStringLiteral("durationText"), duration(post.info.durationMinutes)},
        {QStringLiteral("kindText"), categoryName(post.contentType)},
        {QStringLiteral("kindColor"), categoryColor(post.contentType)},
        {QStringLiteral("showRating"), enumCode(post.info.mpaa) != 0},
        {QStringLiteral("ratingText"), mpaaLabel(post.info.mpaa)},
        {QStringLiteral("post"), QVariant::fromValue(post)},
    };
}

// Gives one card per post in the same order, so card i belongs to post i; CinemaCardListModel
// relies on this to keep its two lists in step.
QVariantList cards(const QList<MediaPost> &posts, const QString &imageHost)
{
    QVariantList list;
    list.reserve(posts.size());
    for (const MediaPost &p : posts)
        list.append(card(p, imageHost));
    return list;
}

QVariantMap details(const MediaPost &post, const QString &imageHost)
{
    QVariantList actors;
    // Stays empty until a director is met. One without a name sets it to an empty text, so
    // hasDirector is then true while directorName is empty.
    std::optional<QString> director;
    for (const MediaPost_Person &p : post.people) {
        // Actors are all kept in list order, but only the first director counts; later directors
        // and other crew types are left out.
        if (p.crewType == CrewType::Actor)
            actors.append(QVariantMap{{QStringLiteral("name"), p.person.name.value_or(QString())},
                                      {QStringLiteral("imageUrl"), imageUrl(imageHost, p.person.image.m)}});
        else if (p.crewType == CrewType::Director && !director)
            director = p.person.name.value_or(QString());
    }
    QStringList countries;
    for (CountryType c : post.countries)
        countries << countryTypeLocalName(c);
    QStringList genres;
    for (const Genre &g : post.genres)
        genres << g.name;
    QVariantList panels;
    // Each season becomes one panel, and every button carries its subtitle record along with its
    // text.
    for (const auto &[season, subs] : groupBySeason(post.subtitles)) {
        QVariantList buttons;
        for (const VeskSubtitle &s : subs)
            buttons.append(QVariantMap{{QStringLiteral("text"), subtitleButtonText(s)},
                                       {QStringLiteral("subtitle"), QVariant::fromValue(s)}});
        panels.append(QVariantMap{{QStringLiteral("season"), season},
                                  {QStringLiteral("header"), seasonHeader(season)},
                                  {QStringLiteral("subtitles"), buttons}});
    }
    // Length and year take a different form here than on the card: 95 minutes is the number 95 and
    // the word for minutes, not "01:35", and the year has no brackets and shows even if the title
    // holds it.
    return {
        {QStringLiteral("title"), post.title.englishTitle},
        {QStringLiteral("posterUrl"), imageUrl(imageHost, post.image.poster.m)},
        {QStringLiteral("scoreText"), score(post.score.imdb.rating)},
        {QStringLiteral("countries"), countries},
        {QStringLiteral("languageText"), languageName(post.languages.mainLanguage)},
        {QStringLiteral("hasDirector"), director.has_value()},
        {QStringLiteral("directorLabel"), directorLabel(post.contentType)},
        {QStringLiteral("directorName"), director.value_or(QString())},
        {QStringLiteral("kindText"), categoryName(post.contentType)},
        {QStringLiteral("ratingText"), mpaaLabel(post.info.mpaa)},
        {QStringLiteral("durationText"), QString::number(post.info.durationMinutes) + QLatin1Char(' ') + Strings::get("minutes")},
        {QStringLiteral("yearText"), QString::number(post.info.year)},
        {QStringLiteral("genres"), genres},
        {QStringLiteral("actors"), actors},
        {QStringLiteral("panels"), panels},
    };
}

} // namespace CinemaFormat

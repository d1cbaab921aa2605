#pragma once

#include "core/models/download_link.h"
#include "core/models/episode_content_type.h"
#include "core/models/language_type.h"
#include "core/models/media_post.h"
#include "core/models/vesk_subtitle.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

// The texts the catalogue card, the details page and the subtitle links show,
// worked out here so that the pages only lay them out.
namespace CinemaFormat {

// Hours and minutes, each at least two digits: 95 gives "01:35", 6000 "100:00".
QString duration(int minutes);
// Shortest decimal form with at least one digit after the point: 8 gives "8.0".
QString realNumber(double value);
// The score as "<rating>/10".
QString score(double rating);
// "(" + year + ")" unless the title already holds the year's digits.
QString yearSuffix(const QString &englishTitle, int year);
// The image host's address of a path; empty for an absent or empty path, so
// that no request is made and the error icon shows.
QString imageUrl(const QString &imageHost, const std::optional<QString> &path);
// The translated "category_" + label of a kind.
QString categoryName(EpisodeContentType type);
// The kind's colour on the card.
QString categoryColor(EpisodeContentType type);
// The details page's director label: the translated label + "_director".
QString directorLabel(EpisodeContentType type);
// The name of a language in that language's own locale (the code when none is known).
QString languageName(LanguageType language);

// Subtitles grouped by season: groups in the order each season first appears,
// subtitles in list order inside a group.
QList<std::pair<int, QList<VeskSubtitle>>> groupBySeason(const QList<VeskSubtitle> &subtitles);
// A group's panel header: Strings.links, a space and, for a season other than 0,
// "(" + Strings.season + " " + season + ")".
QString seasonHeader(int season);
// A subtitle button's text, after its icon: season and episode when not 0, then
// Strings.view_cinema_item, the parts joined by a space.
QString subtitleButtonText(const VeskSubtitle &subtitle);
// A video choice: quality + " (" + size + ")".
QString linkButtonText(const DownloadLink &link);
// Whether a decrypted address may be offered to the player: http or https with a host.
bool isPlayableAddress(const QString &address);

// What one card shows, as a QML map (keys listed in cinema_format.cpp).
QVariantMap card(const MediaPost &post, const QString &imageHost);
QVariantList cards(const QList<MediaPost> &posts, const QString &imageHost);
// The details page's facts, actors and subtitle panels.
QVariantMap details(const MediaPost &post, const QString &imageHost);

} // namespace CinemaFormat

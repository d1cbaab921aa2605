/*
 * Holds the code table of the catalogue kinds and gives each kind its label and colour. The
 * generic enum helpers read the table to name a value or to accept a code, while the label and the
 * colour come from two separate switches. A new kind therefore needs an entry in all three places.
 */
#include "core/models/episode_content_type.h"

const QList<EnumEntry> &EnumMeta<EpisodeContentType>::entries()
{
    // Code 4 has no entry, so isEnumCode gives false for it and enumFromCode throws.
    static const QList<EnumEntry> list = {
        {0, "Unknown"}, {1, "Movie"}, {2, "Music"}, {3, "Story"}, {5, "Series"}, {6, "Demo"},
    };
    return list;
}

QString episodeContentTypeLabel(EpisodeContentType value)
{
    switch (value) {
    case EpisodeContentType::Unknown: return QStringLiteral("unknown");
    case EpisodeContentType::Movie: return QStringLiteral("movie");
    case EpisodeContentType::Music: return QStringLiteral("music");
    case EpisodeContentType::Story: return QStringLiteral("story");
    case EpisodeContentType::Series: return QStringLiteral("series");
    case EpisodeContentType::Demo: return QStringLiteral("demo");
    }
    // Reached only by a value that is no enumerator, such as a cast 4; the label is then empty.
    return {};
}

QString episodeContentTypeColor(EpisodeContentType value)
{
    switch (value) {
    case EpisodeContentType::Unknown: return QStringLiteral("#9e9e9e");
    case EpisodeContentType::Movie: return QStringLiteral("#ffb300");
    case EpisodeContentType::Music: return QStringLiteral("#f48fb1");
    case EpisodeContentType::Story: return QStringLiteral("#66bb6a");
    case EpisodeContentType::Series: return QStringLiteral("#42a5f5");
    case EpisodeContentType::Demo: return QStringLiteral("#ce93d8");
    }
    return {};
}

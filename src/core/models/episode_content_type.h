#pragma once

#include "core/models/enum_meta.h"

// Kind of catalogue item. The code is also the "type" of the paged catalogue call;
// 4 is not a code.
enum class EpisodeContentType {
    Unknown = 0,
    Movie = 1,
    Music = 2,
    Story = 3,
    Series = 5,
    Demo = 6,
};

template<>
struct EnumMeta<EpisodeContentType>
{
    static const char *typeName() { return "EpisodeContentType"; }
    static const QList<EnumEntry> &entries();
};

// "movie", "series", ...: builds the keys "category_" + label and label + "_director".
QString episodeContentTypeLabel(EpisodeContentType value);
// Colour of the category text on catalogue cards, as "#rrggbb".
QString episodeContentTypeColor(EpisodeContentType value);

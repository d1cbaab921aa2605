/*
 * Lists the film ratings as code and name pairs and builds the label for a rating.
 */
#include "core/models/mpaa.h"

const QList<EnumEntry> &EnumMeta<MPAA>::entries()
{
    static const QList<EnumEntry> list = {
        {0, "Unspecified"}, {1, "G"}, {2, "PG"}, {3, "PG_13"}, {4, "R"}, {5, "NC_17"}, {6, "NR"},
        {7, "UR"}, {8, "TV_Y"}, {9, "TV_Y7"}, {10, "TV_G"}, {11, "TV_PG"}, {12, "TV_14"}, {13, "TV_MA"},
    };
    return list;
}

QString mpaaLabel(MPAA value)
{
    if (value == MPAA::Unspecified)
        return {};
    // TV_Y7 becomes "TV-Y7"; a name without an underscore, such as NR, stays as it is.
    return enumName(value).replace(QLatin1Char('_'), QLatin1Char('-'));
}

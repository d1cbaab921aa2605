#pragma once

#include "core/models/enum_meta.h"

// Film rating; the code is the position. Screens show the label only when the code is not 0.
enum class MPAA {
    Unspecified = 0,
    G = 1,
    PG = 2,
    PG_13 = 3,
    R = 4,
    NC_17 = 5,
    NR = 6,
    UR = 7,
    TV_Y = 8,
    TV_Y7 = 9,
    TV_G = 10,
    TV_PG = 11,
    TV_14 = 12,
    TV_MA = 13,
};

template<>
struct EnumMeta<MPAA>
{
    static const char *typeName() { return "MPAA"; }
    static const QList<EnumEntry> &entries();
};

// "PG-13", "TV-14", ...; the empty text for `Unspecified`.
QString mpaaLabel(MPAA value);

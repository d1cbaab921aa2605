#pragma once

#include "core/models/enum_meta.h"

// Initial subtitle content of the local-file player's state.
enum class SubtitleContentType {
    none = 0,
};

template<>
struct EnumMeta<SubtitleContentType>
{
    static const char *typeName() { return "SubtitleContentType"; }
    static const QList<EnumEntry> &entries();
};

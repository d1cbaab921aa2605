#pragma once

#include "core/models/enum_meta.h"

// How the player fits the video: at its aspect ratio or stretched to the view.
enum class VideoDisplayMode {
    video_ratio = 0,
    stretched = 1,
};

template<>
struct EnumMeta<VideoDisplayMode>
{
    static const char *typeName() { return "VideoDisplayMode"; }
    static const QList<EnumEntry> &entries();
};

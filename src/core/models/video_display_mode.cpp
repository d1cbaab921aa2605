/*
 * Lists the VideoDisplayMode values with their names, in enum order.
 */
#include "core/models/video_display_mode.h"

const QList<EnumEntry> &EnumMeta<VideoDisplayMode>::entries()
{
    static const QList<EnumEntry> list = {{0, "video_ratio"}, {1, "stretched"}};
    return list;
}

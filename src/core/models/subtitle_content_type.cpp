/*
 * Supplies the one code and name pair, 0 and "none".
 */
#include "core/models/subtitle_content_type.h"

const QList<EnumEntry> &EnumMeta<SubtitleContentType>::entries()
{
    static const QList<EnumEntry> list = {{0, "none"}};
    return list;
}

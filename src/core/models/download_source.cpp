/*
 * Lists the distribution channels and gives their lower-case text, where anything but CafeBazaar
 * becomes "website".
 */
#include "core/models/download_source.h"

const QList<EnumEntry> &EnumMeta<DownloadSource>::entries()
{
    static const QList<EnumEntry> list = {{0, "WEBSITE"}, {1, "CafeBazaar"}};
    return list;
}

QString downloadSourceText(DownloadSource value)
{
    return value == DownloadSource::CafeBazaar ? QStringLiteral("cafebazaar") : QStringLiteral("website");
}

#pragma once

#include "core/models/enum_meta.h"

// Distribution channel of a build (no JSON code).
enum class DownloadSource {
    WEBSITE = 0,
    CafeBazaar = 1,
};

template<>
struct EnumMeta<DownloadSource>
{
    static const char *typeName() { return "DownloadSource"; }
    static const QList<EnumEntry> &entries();
};

// The text analytics events report as "downloadSource".
QString downloadSourceText(DownloadSource value);

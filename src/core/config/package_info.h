#pragma once

// Header-only, as app_config.h: the start-up screen and the about page read it,
// and the container hands it out. The values come from the build (the CMake
// settings VESK_BUILD_NUMBER and the project's version), generated into
// core/config/build_info.h.

#include "core/config/build_info.h"

#include <QString>

// The application's package information. On Linux there is no build
// signature and no installer store: both are empty.
struct PackageInfo
{
    QString version;
    QString buildNumber;
    QString appName;
    QString packageName;
    QString buildSignature;
    QString installerStore;

    // What this build carries.
    static PackageInfo ofThisBuild()
    {
        return PackageInfo{QStringLiteral(VESK_VERSION_TEXT), QStringLiteral(VESK_BUILD_NUMBER_TEXT),
                           QStringLiteral("V E S K Player"), QStringLiteral("vesk-player"), QString(), QString()};
    }
};

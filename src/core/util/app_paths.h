#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// The assets beside the program (translations, fonts, mock answers, the
// dictionary). VESK_ASSETS_DIR points elsewhere (tests use a copy).
inline QString assetsDir()
{
    const QString custom = qEnvironmentVariable("VESK_ASSETS_DIR");
    if (!custom.isEmpty())
        return custom;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

inline QString assetPath(const QString &relative) { return QDir(assetsDir()).filePath(relative); }

/*
 * Turns a relative asset path into a local file URL, trying the program's own folder first and
 * then the bin folders one and two levels up.
 */
#include "widget/video_play/asset_url.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QUrl AssetUrl::of(const QString &relativePath)
{
    const QDir app(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {app.filePath(relativePath),
                                     app.filePath(QStringLiteral("../bin/") + relativePath),
                                     app.filePath(QStringLiteral("../../bin/") + relativePath)}) {
        if (QFileInfo::exists(candidate))
            return QUrl::fromLocalFile(QFileInfo(candidate).canonicalFilePath());
    }
    // Nothing was found, so the URL names the place beside the program, where no file exists yet.
    return QUrl::fromLocalFile(app.filePath(relativePath));
}

/*
 * Sorts files into kinds by the MIME type Qt derives from the name's extension, without reading
 * the content; both checks go through mimeTypeOf, so an unrecognised extension gives them an empty
 * text and the answer false.
 */
#include "file_type_checker.h"

#include <QMimeDatabase>

QString mimeTypeOf(const QString &fileName)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return type.name();
}

bool isVideoOrAudio(const QString &fileName)
{
    const QString type = mimeTypeOf(fileName);
    return type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("audio/"));
}

bool isSubtitle(const QString &fileName)
{
    const QString type = mimeTypeOf(fileName);
    return type == QLatin1String("application/x-subrip")
           || type == QLatin1String("application/octet-stream");
}

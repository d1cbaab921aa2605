/*
 * Decides whether a chosen file may be used as a video or a subtitle. Both checks hand their
 * verdict to accept(), which passes a good file silently and answers a wrong one with an error
 * dialog and a log line.
 */
#include "player_select_file_checker.h"

#include "core/util/dialog_helper.h"
#include "core/util/file_type_checker.h"

#include <QDebug>

QStringList PlayerSelectFileChecker::mediaExtensions()
{
    return {QStringLiteral("avi"), QStringLiteral("flv"), QStringLiteral("mkv"), QStringLiteral("mov"),
            QStringLiteral("mp4"), QStringLiteral("mpeg"), QStringLiteral("webm"), QStringLiteral("wmv"),
            QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("wma"),
            QStringLiteral("aac"), QStringLiteral("flac")};
}

static bool accept(bool ok, const QString &path, const char *message)
{
    if (ok)
        return true;
    ErrorDialogOptions options;
    options.title = QStringLiteral("Error!");
    // The message is read as Latin-1, so text outside that range would show wrongly here.
    DialogHelper::showError(QString::fromLatin1(message), options);
    qDebug().noquote() << "selectef file mimy type : " + mimeTypeOf(path);
    return false;
}

bool PlayerSelectFileChecker::acceptVideo(const QString &path)
{
    return accept(isVideoOrAudio(path), path, "Selected file is not video file");
}

bool PlayerSelectFileChecker::acceptSubtitle(const QString &path)
{
    return accept(isSubtitle(path), path, "Selected file is not subtitle file");
}

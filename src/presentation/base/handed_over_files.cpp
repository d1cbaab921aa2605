/*
 * Sorts files from outside into playable and refused ones, then brings them to the local-file
 * player. With no player in the stack they are left in AppLinkSource for a new one to pick up;
 * with one there, they are delivered to it after the pages above it are popped.
 */
#include "presentation/base/handed_over_files.h"

#include "core/navigation/app_link_source.h"
#include "core/navigation/app_router.h"
#include "core/util/dialog_helper.h"
#include "core/util/file_type_checker.h"
#include "core/util/log.h"

#include <QTimer>
#include <QUrl>

namespace {
const QString kLocalPlayer = QStringLiteral("/videoPlay");
}

bool HandedOverFiles::opensInPlayer(const QString &file)
{
    const QUrl url(file);
    const QString name = url.isLocalFile() ? url.toLocalFile() : file;
    return isVideoOrAudio(name) || isSubtitle(name);
}

void HandedOverFiles::tellNotSupported()
{
    ErrorDialogOptions options;
    options.title = QStringLiteral("Error!");
    DialogHelper::showError(QStringLiteral("The file is not supported."), options);
}

void HandedOverFiles::open(AppRouter &router, const QStringList &files)
{
    QStringList playable;
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        if (opensInPlayer(file)) {
            playable.append(file);
        } else {
            // A refused file does not stop the rest, and each one brings its own dialog.
            Log::i(QStringLiteral("Handed over, neither a film nor a subtitle: ") + file);
            tellNotSupported();
        }
    }
    if (playable.isEmpty())
        return;
    const auto &stack = router.stack();
    qsizetype player = -1;
    // Searched from the top down, so with several players in the stack the nearest is used and the
    // fewest pages are popped.
    for (qsizetype i = stack.size() - 1; i >= 0 && player < 0; --i)
        if (stack.at(i).match.path == kLocalPlayer)
            player = i;
    AppLinkSource &source = AppLinkSource::instance();
    if (player < 0) {
        Log::i(QStringLiteral("Handed over: the local-file player opens with ") + playable.join(QStringLiteral(", ")));
        // Behind what a player still to start has not taken yet, if anything.
        QStringList pending = source.takePendingFiles();
        // With no initial link and files b, c, b becomes the initial link and c is left for the
        // pending list. With one already set, both go to the pending list.
        if (source.initialLink().isEmpty())
            source.setInitialLink(playable.takeFirst());
        // Stored before the push, so the files are in place when the new player starts.
        source.setPendingFiles(pending + playable);
        router.push(kLocalPlayer);
        return;
    }
    // With the player at index 1 in a stack of 4, the loop pops until the size is 2, which leaves
    // the player on top.
    Log::i(QStringLiteral("Handed over: back to the local-file player with ") + playable.join(QStringLiteral(", ")));
    while (router.stack().size() > player + 1)
        router.pop();
    // Once it is on top, the screen that takes them.
    QTimer::singleShot(0, &router, [playable] {
        for (const QString &file : playable)
            AppLinkSource::instance().deliver(file);
    });
}

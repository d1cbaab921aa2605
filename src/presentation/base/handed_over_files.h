#pragma once

#include <QString>
#include <QStringList>

class AppRouter;

// Files handed to the application from outside (the one it was started with,
// a later launch's, an "open with") while some page other than the local-file
// player is on top. A film or a subtitle opens in the local-file player: the
// one already in the stack is brought back on top (the pages over it go) and
// takes the files, else a new one is opened over the page on top and takes
// them when it starts, as after a start with a film. Anything else is refused
// with the error dialog, where the learner is.
namespace HandedOverFiles {

// A path or a file URL, by its name.
bool opensInPlayer(const QString &file);
// The error dialog of a file that is neither a film nor a subtitle.
void tellNotSupported();
void open(AppRouter &router, const QStringList &files);

} // namespace HandedOverFiles

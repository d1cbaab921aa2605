#pragma once

#include <QFuture>
#include <QString>

// Makes the running program the current user's handler of "vesklink" links.
// On Linux: a hidden desktop entry in $XDG_DATA_HOME/applications whose Exec
// line starts this executable with the link, named the scheme's default in
// $XDG_CONFIG_HOME/mimeapps.list (the file's other lines kept). Each start
// rewrites both, so a moved program is found again and nothing is duplicated.
namespace SchemeRegistration {

inline const QString kScheme = QStringLiteral("vesklink");
inline const QString kMimeType = QStringLiteral("x-scheme-handler/vesklink");
inline const QString kEntryName = QStringLiteral("vesk-player-vesklink.desktop");

// The executable as the first argument of an Exec key by the Desktop Entry
// rules (quoted, with its escapes, when it holds a reserved character), then " %u".
QString execLine(const QString &executable);
QString desktopEntry(const QString &executable);
// mimeapps.list's text with the scheme's default set to the entry; every other
// line stays as it was.
QString withDefaultHandler(const QString &mimeApps, const QString &entryName);

// Writes the entry and the default; the error's text, or empty on success.
QString registerHandler(const QString &executable, const QString &dataHome, const QString &configHome);

// Registers this program off the UI thread; a failure is logged and nothing else.
QFuture<void> registerCurrentProgram();

} // namespace SchemeRegistration

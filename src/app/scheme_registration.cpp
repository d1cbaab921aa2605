/*
 * Makes the running program the current user's handler for vesklink links. registerCurrentProgram
 * takes the executable's path on the calling thread and does the rest on a pool thread; a reported
 * failure goes to the log, and the future still finishes normally. On Windows it sets registry
 * keys, elsewhere registerHandler writes a desktop entry and then names it in mimeapps.list. The
 * functions that build the text touch no files, and those that write files return an error text,
 * empty on success.
 */
#include "app/scheme_registration.h"

#include "core/util/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace SchemeRegistration {

QString execLine(const QString &executable)
{
    // A path with none of the reserved characters stays bare, as simple
    // launchers that split the line on spaces expect. Otherwise it is quoted:
    // inside double quotes, '"', '`', '$' and '\' take a backslash; the value
    // is then a string, whose own escapes double every backslash. '%' is a
    // field code unless doubled.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty path is quoted as well, so the command still has a first word.
    bool needsQuotes = executable.isEmpty();
    for (const QChar c : executable)
        needsQuotes = needsQuotes || reserved.contains(c) || c == QLatin1Char('\r');
    if (!needsQuotes)
        return QString(executable).replace(QLatin1String("%"), QLatin1String("%%")) + QLatin1String(" %u");
    // The two passes must stay in this order, because the second also doubles the backslashes the
    // first one adds. For the path /a $b the first pass gives /a \$b, the second /a \\$b, and the
    // result is "/a \\$b" %u.
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': value += QLatin1String("\\\\"); break;
        case '\n': value += QLatin1String("\\n"); break;
        case '\t': value += QLatin1String("\\t"); break;
        case '\r': value += QLatin1String("\\r"); break;
        case '%': value += QLatin1String("%%"); break;
        default: value += c;
        }
    }
    return QLatin1Char('"') + value + QLatin1String("\" %u");
}

QString desktopEntry(const QString &executable)
{
    // Both texts go in through one arg call, so a %2 inside the path is not mistaken for the
    // second place marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vesk Player\n"
                          "Comment=Opens vesklink links in the player\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2;\n")
        .arg(execLine(executable), kMimeType);
}

QString withDefaultHandler(const QString &mimeApps, const QString &entryName)
{
    const QString section = QStringLiteral("[Default Applications]");
    const QString line = kMimeType + QLatin1Char('=') + entryName;
    QStringList lines = mimeApps.split(QLatin1Char('\n'));
    // Text ending in a newline splits into a last empty piece, and empty text into a single one.
    // Dropping it keeps the newline added on return from growing the file by a blank line on each
    // run.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int start = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == section) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(section);
        lines.append(line);
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // From here end is the index of the next section's header, or the number of lines if this
    // section is the last.
    int end = start + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;
    bool placed = false;
    for (int i = end - 1; i > start; --i) {
        const QString key = lines[i].section(QLatin1Char('='), 0, 0).trimmed();
        if (key != kMimeType)
            continue;
        if (placed) {
            lines.removeAt(i);
            --end;
        } else {
            lines[i] = line;
            placed = true;
        }
    }
    if (!placed) {
        // After the section's last entry, before any blank lines that close it.
        int at = end;
        // With the header at 0, an entry at 1, a blank at 2 and the next header at 3, at moves
        // from 3 to 2. In an empty section it stops right after the header.
        while (at - 1 > start && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, line);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {
QString writeFile(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + path;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
    // the old file whole. A failed write also makes commit return false, so checking commit covers
    // both.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString() + QStringLiteral(": ") + path;
    file.write(text.toUtf8());
    if (!file.commit())
        return file.errorString() + QStringLiteral(": ") + path;
    return {};
}
} // namespace

QString registerHandler(const QString &executable, const QString &dataHome, const QString &configHome)
{
    if (executable.isEmpty() || dataHome.isEmpty() || configHome.isEmpty())
        return QStringLiteral("no executable or no user folders");
    const QString entryPath = QDir(dataHome).filePath(QStringLiteral("applications/") + kEntryName);
    // The entry comes first: if it cannot be written, mimeapps.list is left alone and does not
    // point to a missing entry.
    if (QString error = writeFile(entryPath, desktopEntry(executable)); !error.isEmpty())
        return error;
    const QString listPath = QDir(configHome).filePath(QStringLiteral("mimeapps.list"));
    QString current;
    QFile list(listPath);
    // A missing list counts as empty, but one that cannot be opened stops the registration; going
    // on would replace the user's other defaults with this single one.
    if (list.exists()) {
        if (!list.open(QIODevice::ReadOnly))
            return list.errorString() + QStringLiteral(": ") + listPath;
        current = QString::fromUtf8(list.readAll());
        list.close();
    }
    return writeFile(listPath, withDefaultHandler(current, kEntryName));
}

QFuture<void> registerCurrentProgram()
{
    const QString executable = QCoreApplication::applicationFilePath();
    return QtConcurrent::run([executable] {
        QString error;
#if defined(Q_OS_WIN)
        // The current user's class key, as the browsers look it up.
        QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\vesklink"), QSettings::NativeFormat);
        classes.setValue(QStringLiteral("URL Protocol"), QString());
        // The trailing dot names the key's default value in QSettings. The quotes around the path
        // and around %1 keep each a single argument when it contains spaces.
        classes.setValue(QStringLiteral("shell/open/command/."),
                         QLatin1Char('"') + QDir::toNativeSeparators(executable) + QStringLiteral("\" \"%1\""));
        // The status is read after sync, since setValue alone may not have reached the registry
        // yet.
        classes.sync();
        if (classes.status() != QSettings::NoError)
            error = QStringLiteral("the registry refused the scheme's keys");
#else
        error = registerHandler(executable,
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
#endif
        if (!error.isEmpty())
            Log::e(QStringLiteral("The vesklink scheme is not registered: ") + error);
    });
}

} // namespace SchemeRegistration

/*
 * Registers the program as the handler of vesklink links in throwaway folders and checks the
 * result both as text and through the desktop's own tools. SchemeRegistration writes a desktop
 * entry under the data folder and a default-handler line in mimeapps.list under the config folder,
 * and the tests read both back. XdgFolders supplies the two paths and runs tools that see just
 * those folders, while execArguments undoes the escaping of the Exec key so that it can be
 * compared with the real path. One test starts the real program and sends it a link through its
 * entry, and the last one blocks a folder to see the failure reported.
 */
#include "app/app_run_env.h"
#include "app/scheme_registration.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Private XDG folders, and the tools that read what the registration wrote.
struct XdgFolders
{
    // Owns everything below it and is removed with this object. The data and config folders don't
    // exist at first, so whoever writes there has to create them.
    QTemporaryDir dir;
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    QString config() const { return dir.filePath(QStringLiteral("config")); }
    QString entry() const { return data() + QStringLiteral("/applications/") + SchemeRegistration::kEntryName; }
    QString mimeApps() const { return config() + QStringLiteral("/mimeapps.list"); }

    // What a tool left behind: its exit code and its trimmed output, or -1 when it didn't finish.
    struct Run
    {
        int code;
        QString out;
    };
    // Starts from this process's environment, so PATH and anything set with qputenv reach the
    // tool, then overrides the XDG variables. A wait that fails gives code -1, which the checks
    // for 0 reject.
    Run run(const QString &program, const QStringList &args, int timeoutMs = 20000) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        // Only these folders: the machine's own handlers never answer.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("none")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("none")));
        p.setProcessEnvironment(env);
        // Error output lands in the same text, so a check that the output is empty covers both
        // streams.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(timeoutMs))
            return {-1, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAll()).trimmed()};
    }
};

// A file that can't be opened reads as empty text, which lets callers poll for a file that isn't
// written yet.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The Exec key read back by the Desktop Entry rules: the string escapes, then
// the quoting, then "%%"; the arguments, field codes left as they are.
QStringList execArguments(const QString &entry)
{
    // Stays empty without an Exec line, which gives an empty list; with several, the last one
    // counts.
    QString exec;
    for (const QString &line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
    // First pass, the string escapes. A backslash in a quoted path is escaped twice, so it stands
    // in the file as four: this pass leaves two, and the quoting pass below leaves one.
    QString value;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar n = exec[++i];
            value += n == QLatin1Char('s') ? QChar(' ') : n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('t') ? QChar('\t') : n;
        } else {
            value += exec[i];
        }
    }
    QStringList args;
    QString current;
    bool quoted = false;
    // Set once a quote opens, so that a quoted empty string still counts as an argument although
    // current is empty.
    bool any = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            // Within quotes a backslash makes the next character literal, so an escaped quote
            // doesn't end the argument.
            if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                current += value[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            // Several spaces in a row add no empty arguments.
            if (any || !current.isEmpty())
                args << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // The last argument has no space after it, so it is added here.
    if (any || !current.isEmpty())
        args << current;
    // The comparison is with the whole argument, so a bare field code is kept while a path holding
    // "%%u" still becomes "%u". This has to follow the splitting, when the arguments are known.
    for (QString &arg : args)
        if (arg != QLatin1String("%u"))
            arg.replace(QLatin1String("%%"), QLatin1String("%"));
    return args;
}

TEST(SchemeRegistration, EntryIsValidAndTheSchemesDefault)
{
    XdgFolders xdg;
    const QString program = QStringLiteral("/opt/vesk/bin/vesk");
    // An empty string means success; otherwise the text is the error.
    ASSERT_EQ(SchemeRegistration::registerHandler(program, xdg.data(), xdg.config()), QString());
    const auto validate = xdg.run(QStringLiteral("desktop-file-validate"), {xdg.entry()});
    EXPECT_EQ(validate.code, 0) << validate.out.toStdString();
    // Stricter than the exit code: a remark from the validator fails the test even when it exits
    // with 0.
    EXPECT_TRUE(validate.out.isEmpty()) << validate.out.toStdString();
    const QString entry = readText(xdg.entry());
    EXPECT_TRUE(entry.contains(QLatin1String("\nNoDisplay=true\n")));
    EXPECT_TRUE(entry.contains(QLatin1String("\nMimeType=x-scheme-handler/vesklink;\n")));
    const auto query = xdg.run(QStringLiteral("xdg-mime"), {"query", "default", "x-scheme-handler/vesklink"});
    EXPECT_EQ(query.out, SchemeRegistration::kEntryName);

    // A plain path stays bare for launchers that split on spaces; others are quoted.
    EXPECT_EQ(SchemeRegistration::execLine(program), QStringLiteral("/opt/vesk/bin/vesk %u"));
    EXPECT_EQ(SchemeRegistration::execLine(QStringLiteral("/opt/my vesk/vesk")), QStringLiteral("\"/opt/my vesk/vesk\" %u"));
    // A percent sign is doubled, as a single one would start a field code, but it needs no quotes.
    EXPECT_EQ(SchemeRegistration::execLine(QStringLiteral("/opt/50%/vesk")), QStringLiteral("/opt/50%%/vesk %u"));
}

TEST(SchemeRegistration, SecondStartReplacesAndKeepsTheOtherLines)
{
    // The list already names two other handlers for the scheme, between lines that have to survive
    // unchanged.
    XdgFolders xdg;
    QDir().mkpath(xdg.config());
    const QString before = QStringLiteral("[Added Associations]\n"
                                          "text/plain=editor.desktop;\n"
                                          "\n"
                                          "[Default Applications]\n"
                                          "text/html=browser.desktop\n"
                                          "x-scheme-handler/vesklink=old-player.desktop\n"
                                          "x-scheme-handler/vesklink=older-player.desktop\n"
                                          "image/png=viewer.desktop\n"
                                          "\n"
                                          "[Removed Associations]\n"
                                          "video/mp4=vlc.desktop;\n");
    {
        // The block closes the file, so its text is written out before the registration reads it.
        QFile f(xdg.mimeApps());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before.toUtf8());
    }
    ASSERT_EQ(SchemeRegistration::registerHandler(QStringLiteral("/old/place/vesk"), xdg.data(), xdg.config()), QString());
    // The second call has to replace what the first wrote, in the entry as well as in the list.
    ASSERT_EQ(SchemeRegistration::registerHandler(QStringLiteral("/new/place/vesk"), xdg.data(), xdg.config()), QString());
    // Both old lines become one at the place of the first; the rest, blank lines and order
    // included, stays as it was.
    QString expected = before;
    expected.replace(QLatin1String("x-scheme-handler/vesklink=old-player.desktop\n"
                                   "x-scheme-handler/vesklink=older-player.desktop\n"),
                     QLatin1String("x-scheme-handler/vesklink=") + SchemeRegistration::kEntryName + QLatin1Char('\n'));
    EXPECT_EQ(readText(xdg.mimeApps()), expected);
    EXPECT_EQ(execArguments(readText(xdg.entry())), (QStringList{"/new/place/vesk", "%u"}));
    // The entry's name doesn't depend on the program's path, so moving the program leaves no
    // second entry.
    EXPECT_EQ(QDir(xdg.data() + QStringLiteral("/applications")).entryList(QDir::Files).size(), 1);

    // Without the section, and without any file.
    struct Case
    {
        const char *name;
        QString text;
        QString result;
    };
    const QString line = QStringLiteral("x-scheme-handler/vesklink=") + SchemeRegistration::kEntryName + QLatin1Char('\n');
    // A new section goes at the end after a blank line, and a last line without a newline gets one
    // before the handler is added.
    const Case cases[] = {
        {"no file", QString(), QStringLiteral("[Default Applications]\n") + line},
        {"other section only", QStringLiteral("[Added Associations]\na=b;\n"),
         QStringLiteral("[Added Associations]\na=b;\n\n[Default Applications]\n") + line},
        {"section at the end without newline", QStringLiteral("[Default Applications]\na=b.desktop"),
         QStringLiteral("[Default Applications]\na=b.desktop\n") + line},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SchemeRegistration::withDefaultHandler(c.text, SchemeRegistration::kEntryName), c.result) << c.name;
}

TEST(SchemeRegistration, ExecLineStartsTheProgramWhateverItsPath)
{
    struct Case
    {
        const char *name;
        QString folder;
        bool launchable; // GLib's launcher also finds the program
    };
    const Case cases[] = {
        {"plain", "plain", true},
        {"space", "with space", true},
        {"double quote", "with\"quote", true},
        {"single quote", "it's", true},
        {"dollar", "cost$HOME", true},
        {"backtick", "tick`date`", true},
        {"backslash", "back\\slash", true},
        // GLib looks the program up before it expands "%%", so only the rules can tell.
        {"percent", "100%u", false},
        {"all at once", "a b\"c$d\\e%f", false},
    };
    // Without gio the launch is skipped, but the entry is still checked by the rules and the
    // validator.
    const bool haveGio = !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty();
    for (const Case &c : cases) {
        XdgFolders xdg;
        const QString folder = xdg.dir.filePath(QStringLiteral("bin/") + c.folder);
        ASSERT_TRUE(QDir().mkpath(folder)) << c.name;
        const QString program = folder + QStringLiteral("/vesk");
        const QString out = xdg.dir.filePath(QStringLiteral("args.txt"));
        {
            // Stands in for the program and writes its arguments one per line, so the expected
            // file content also proves that the link arrived as a single argument.
            QFile script(program);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly)) << c.name;
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VESK_ARGS_OUT\"\n");
        }
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_EQ(SchemeRegistration::registerHandler(program, xdg.data(), xdg.config()), QString()) << c.name;
        const QString entry = readText(xdg.entry());
        EXPECT_EQ(execArguments(entry), (QStringList{program, "%u"})) << c.name << ": " << entry.toStdString();
        const auto validate = xdg.run(QStringLiteral("desktop-file-validate"), {xdg.entry()});
        EXPECT_EQ(validate.code, 0) << c.name << ": " << validate.out.toStdString();
        if (c.launchable && haveGio) {
            // Set in this process because run() copies its environment, from where it passes
            // through gio to the script.
            qputenv("VESK_ARGS_OUT", out.toLocal8Bit());
            const auto launched = xdg.run(QStringLiteral("gio"), {"launch", xdg.entry(), "vesklink://code?ABC"});
            EXPECT_EQ(launched.code, 0) << c.name << ": " << launched.out.toStdString();
            // The launcher may return before the script has written its file, so the result is
            // polled.
            EXPECT_TRUE(waitUntil([&] { return readText(out) == QLatin1String("vesklink://code?ABC\n"); }, 10000))
                << c.name << ": " << readText(out).toStdString();
            qunsetenv("VESK_ARGS_OUT");
        }
    }
}

// The program itself installed in a folder whose name has a space: the entry it writes at start
// quotes its path, and a link launched through the entry reaches the running program.
TEST(SchemeRegistration, TheProgramInAFolderWithASpaceIsStartedByItsEntry)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    RunEnv env;
    const QDir built = QFileInfo(kProgram).absoluteDir();
    const QString folder = env.dir.filePath(QStringLiteral("my programs/vesk player"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/vesk");
    // The executable is a real copy in the folder with the space; its neighbours are just linked.
    ASSERT_TRUE(QFile::copy(kProgram, program));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Its assets and keys lie beside it, as an installation has them.
    for (const QString &name : built.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != QLatin1String("vesk"))
            ASSERT_TRUE(QFile::link(built.filePath(name), QDir(folder).filePath(name))) << name.toStdString();

    QProcess running;
    running.setProcessEnvironment(env.env);
    running.setProcessChannelMode(QProcess::MergedChannels);
    running.start(program, {QStringLiteral("--env"), QStringLiteral("test")});
    ASSERT_TRUE(running.waitForStarted(10000));
    QString said;
    // Reading drains the process's output, so it is collected in said; text split over two reads,
    // or heard during an earlier wait, is still found.
    auto hears = [&](const QString &text) {
        said += QString::fromUtf8(running.readAll());
        return said.contains(text);
    };
    const QString entryPath = env.dir.filePath(QStringLiteral("data/applications/")) + SchemeRegistration::kEntryName;
    // The window and the entry may appear in either order, so both are awaited; two arguments are
    // the program and its field code.
    ASSERT_TRUE(waitUntil([&] { return hears(QStringLiteral("Window shown")) && execArguments(readText(entryPath)).size() == 2; }, 90000))
        << said.toStdString();
    EXPECT_EQ(execArguments(readText(entryPath)), (QStringList{program, "%u"})) << readText(entryPath).toStdString();
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entryPath});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    // The desktop's own launcher (libglib2.0-bin) starts the entry.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) << "no gio to launch the entry";
    const QString link = QStringLiteral("vesklink://code?ABC");
    QProcess launch;
    // The launcher gets the same environment as the running program, so both work on the same
    // folders.
    launch.setProcessEnvironment(env.env);
    launch.setProcessChannelMode(QProcess::MergedChannels);
    launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryPath, link});
    ASSERT_TRUE(launch.waitForFinished(30000));
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAll().toStdString();
    // The proof is in the output of the first process, which has to report the link given to the
    // second launch.
    EXPECT_TRUE(waitUntil([&] { return hears(QStringLiteral("Argument from another launch: ") + link); }, 30000))
        << said.toStdString();
    running.kill();
    running.waitForFinished(5000);
}

TEST(SchemeRegistration, UnwritableFolderIsReportedNotThrown)
{
    // A file where a folder should be stops even a privileged user.
    auto block = [](const QString &path) {
        // Writing some bytes is part of the condition, so a case doesn't go on unless the obstacle
        // is in place.
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("not a folder") > 0;
    };
    struct Case
    {
        const char *name;
        bool blockData;
        bool blockConfig;
    };
    const Case cases[] = {{"data folder", true, false}, {"config folder", false, true}};
    for (const Case &c : cases) {
        XdgFolders xdg;
        if (c.blockData)
            ASSERT_TRUE(block(xdg.data()));
        if (c.blockConfig)
            ASSERT_TRUE(block(xdg.config()));
        const QString error = SchemeRegistration::registerHandler(QStringLiteral("/opt/vesk"), xdg.data(), xdg.config());
        EXPECT_FALSE(error.isEmpty()) << c.name;

        // The start-up's own call, pointed at the same folders, ends without an error escaping it.
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // registerCurrentProgram takes no folders, so this process's own environment has to point
        // to the blocked ones until the future has finished.
        qputenv("XDG_DATA_HOME", xdg.data().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", xdg.config().toLocal8Bit());
        auto done = SchemeRegistration::registerCurrentProgram();
        // An EXPECT rather than an ASSERT, which would leave the test before the environment is
        // restored.
        EXPECT_TRUE(waitFor(done, 20000)) << c.name;
        // An exception stored in a QFuture also marks it as cancelled, so this notices one that
        // was thrown in the task.
        EXPECT_FALSE(done.isCanceled()) << c.name;
        // A null value means the variable wasn't set, so it is removed again; one that was set but
        // empty is put back as empty.
        auto restore = [](const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("XDG_DATA_HOME", oldData);
        restore("XDG_CONFIG_HOME", oldConfig);
    }
}

} // namespace

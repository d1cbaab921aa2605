#pragma once

// What the tests of the real program share: private folders for one run, the
// program's process with its output, and its windows on the test display.
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <optional>
#include <utility>

inline const QString kProgram = QStringLiteral(VESK_BINARY_DIR "/bin/vesk");

// Private folders for one run: its own home, single-instance socket,
// preferences and box files, so runs side by side never meet (the box store
// locks its files, and a second program would wait on them). Its secrets go to
// the test session's keyring, emptied around each test (program_secrets.cpp).
struct RunEnv
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    RunEnv()
    {
        // The program speaks through the run's one speech server (on the null sound device), not
        // one it would start for itself under its private runtime folder: that one outlives the
        // program and writes into the folder after the test has removed it.
        const QString speech = env.value(QStringLiteral("XDG_RUNTIME_DIR"))
                               + QStringLiteral("/speech-dispatcher/speechd.sock");
        if (!env.contains(QStringLiteral("SPEECHD_ADDRESS")) && QFile::exists(speech))
            env.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + speech);
        for (const char *sub : {"home", "runtime", "config", "data", "cache"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    }
    QString preferencesFile() const { return dir.filePath(QStringLiteral("config/vesk/preferences.ini")); }
};

// One run of the program; killed if the test leaves it running.
struct App
{
    QProcess process;
    QString output;

    void start(const RunEnv &env, const QStringList &args = {})
    {
        process.setProcessEnvironment(env.env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kProgram, args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Everything the program has written so far.
    const QString &read()
    {
        output += QString::fromUtf8(process.readAll());
        return output;
    }
    bool said(const QString &text) { return read().contains(text); }
    // Waits for a line of the program's own log.
    bool waitToSay(const QString &text, int timeoutMs) { return waitUntil([&] { return said(text); }, timeoutMs); }
    std::string log() { return read().toStdString(); }
    ~App()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// A second launch of the program with one argument, as a file manager's "Open with" or a link's
// handler starts it: it hands the argument to the running program and ends. Its exit code (-1 when
// it did not end) and what it said. It runs in `folder` when one is given, and with `environment`
// instead of the run's own when one is given.
inline std::pair<int, QString> handOverTo(const RunEnv &env, const QString &argument, const QString &folder = {},
                                          const std::optional<QProcessEnvironment> &environment = std::nullopt)
{
    QProcess second;
    second.setProcessEnvironment(environment.value_or(env.env));
    if (!folder.isEmpty())
        second.setWorkingDirectory(folder);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(kProgram, {argument});
    const bool ended = second.waitForFinished(60000);
    const QString said = QString::fromUtf8(second.readAll());
    if (!ended) {
        second.kill();
        second.waitForFinished(5000);
    }
    return {ended && second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1, said};
}

// A film of two minutes whose black picture has a small moving pattern in its middle: lines stand
// out over the black, and the pattern shows whether the film plays.
inline bool makePatternFilm(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-loglevel", "error", "-f", "lavfi", "-i", "color=c=black:size=640x360:rate=25:duration=120", "-f",
                  "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=120", "-filter_complex", "[0][1]overlay=240:135",
                  "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFile::exists(path);
}

inline QString runTool(const QString &program, const QStringList &args, int timeoutMs = 10000)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A window's place and size from what `xdotool getwindowgeometry --shell` prints (X=, Y=, WIDTH=,
// HEIGHT= lines).
inline QRect parseShellGeometry(const QString &out)
{
    QHash<QString, int> v;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        v.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                 v.value(QStringLiteral("HEIGHT")));
}

// The visible windows of one process whose title matches: never the display's other windows.
inline QList<qulonglong> findWindows(qint64 pid, const QString &title)
{
    const QString out = runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), title});
    QList<qulonglong> ids;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = line.trimmed().toULongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

inline qulonglong findWindow(qint64 pid, const QString &title)
{
    const auto ids = findWindows(pid, title);
    return ids.isEmpty() ? 0 : ids.first();
}

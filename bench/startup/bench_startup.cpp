// The program's start, cold and warm. Each run makes a fresh home and launches the real program
// twice: the first start imports the dictionary, the second opens the boxes the first one left.
// For each start: the program's own count from launch to its window's first frame ("Window shown
// N ms after launch"), and the time from launch until its dictionary is searchable ("Dictionary
// searchable: N entries" with N > 0), as seen by this process. The peer of the warm start is the
// cold start of the same run; figures are medians of the runs. The warm start's memory is read from
// /proc three seconds after its catalogue shows: its anonymous memory and its peak resident set.
//
//   bench_startup [--runs N] [--program PATH] [--window-only]
// --window-only measures a program that does not say when its dictionary is searchable: its
// second column is the time until it leaves the start-up screen for the catalogue.
#include "support/median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Start
{
    double windowMs = 0;     // the program's own count
    double searchableMs = 0; // from launch, seen from here
    double anonMb = 0;       // anonymous memory once the catalogue shows (RssAnon)
    double peakRssMb = 0;    // peak resident set until then (VmHWM)
};

// A field of /proc/PID/status in MB ("RssAnon", "VmHWM"); 0 when it cannot be read.
double statusMb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString name = QString::fromLatin1(field) + QLatin1Char(':');
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name.toLatin1()))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Run
{
    double coldWindowMs = 0, coldSearchableMs = 0, warmWindowMs = 0, warmSearchableMs = 0;
    double warmAnonMb = 0, warmPeakRssMb = 0;
};

QProcessEnvironment freshHome(const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *sub : {"home", "runtime", "config", "data", "cache"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    return env;
}

// One start, until both lines are seen (or two minutes pass); then the program is told to end.
bool windowOnly = false;

std::optional<Start> startOnce(const QString &program, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    p.start(program, {});
    if (!p.waitForStarted(10000))
        return std::nullopt;
    static const QRegularExpression shown(QStringLiteral("Window shown (\\d+) ms after launch"));
    static const QRegularExpression searchable(QStringLiteral("Dictionary searchable: ([1-9]\\d*) entries"));
    QString output;
    static const QRegularExpression catalogue(QStringLiteral("destination : /cinema"));
    const QRegularExpression &readyLine = windowOnly ? catalogue : searchable;
    std::optional<double> window, ready;
    while (sinceLaunch.elapsed() < 120000 && (!window || !ready) && p.state() == QProcess::Running) {
        p.waitForReadyRead(50);
        output += QString::fromUtf8(p.readAll());
        if (!window) {
            const auto m = shown.match(output);
            if (m.hasMatch())
                window = m.captured(1).toDouble();
        }
        if (!ready && readyLine.match(output).hasMatch())
            ready = double(sinceLaunch.elapsed());
    }
    // The first start has finished its work once it shows the catalogue; only then is it ended.
    while (sinceLaunch.elapsed() < 120000 && p.state() == QProcess::Running && !catalogue.match(output).hasMatch()) {
        p.waitForReadyRead(50);
        output += QString::fromUtf8(p.readAll());
    }
    // The memory the start left: read once the start's own work has settled.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(50);
        output += QString::fromUtf8(p.readAll());
    }
    const double anonMb = statusMb(p.processId(), "RssAnon");
    const double peakRssMb = statusMb(p.processId(), "VmHWM");
    if (p.state() == QProcess::Running) {
        p.terminate();
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    if (!window || !ready) {
        std::fprintf(stderr, "start incomplete (window %s, searchable %s):\n%s\n", window ? "yes" : "no",
                     ready ? "yes" : "no", qPrintable(output.right(4000)));
        return std::nullopt;
    }
    return Start{*window, *ready, anonMb, peakRssMb};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString program = QStringLiteral(VESK_BINARY_DIR "/bin/vesk");
    const QStringList args = app.arguments();
    windowOnly = args.contains(QStringLiteral("--window-only"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--program"))
            program = args[++i];
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs a display: run it under scripts/test-env.sh\n");
        return 2;
    }

    std::vector<Run> all;
    for (int r = 0; r < runs; ++r) {
        QTemporaryDir dir;
        const QProcessEnvironment env = freshHome(dir);
        const auto cold = startOnce(program, env);
        const auto warm = cold ? startOnce(program, env) : std::nullopt;
        if (!cold || !warm)
            return 1;
        all.push_back({cold->windowMs, cold->searchableMs, warm->windowMs, warm->searchableMs, warm->anonMb,
                       warm->peakRssMb});
        std::printf("run %d: cold window %.0f ms, searchable %.0f ms; warm window %.0f ms, searchable %.0f ms, "
                    "anonymous %.0f MB, peak RSS %.0f MB\n",
                    r + 1, cold->windowMs, cold->searchableMs, warm->windowMs, warm->searchableMs, warm->anonMb,
                    warm->peakRssMb);
    }
    const double coldWindow = bench::medianOf(all, &Run::coldWindowMs);
    const double warmWindow = bench::medianOf(all, &Run::warmWindowMs);
    const double coldReady = bench::medianOf(all, &Run::coldSearchableMs);
    const double warmReady = bench::medianOf(all, &Run::warmSearchableMs);
    const double ratio = coldWindow > 0 ? warmWindow / coldWindow : 0;
    std::printf("\nstart (median of %d, %d cores)  window shown  searchable\n", runs, QThread::idealThreadCount());
    std::printf("first (imports)            %9.0f ms  %8.0f ms\n", coldWindow, coldReady);
    std::printf("second (opens)             %9.0f ms  %8.0f ms\n", warmWindow, warmReady);
    std::printf("second / first window: %.2fx (goal at most 1.2x) %s\n", ratio, ratio <= 1.2 ? "met" : "NOT met");
    std::printf("second start searchable: %.0f ms (goal at most 1000 ms) %s\n", warmReady,
                warmReady <= 1000 ? "met" : "NOT met");
    const double anon = bench::medianOf(all, &Run::warmAnonMb);
    std::printf("second start, 3 s after the catalogue shows: anonymous memory %.0f MB (goal at most 120 MB) %s, "
                "peak RSS %.0f MB\n",
                anon, anon <= 120 ? "met" : "NOT met", bench::medianOf(all, &Run::warmPeakRssMb));
    return 0;
}

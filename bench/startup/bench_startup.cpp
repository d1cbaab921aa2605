// The program's start, cold and warm. Each run makes a fresh home and launches the real program
// twice: the first start imports the dictionary, the second opens the boxes the first one left.
// For each start, counted by this process from the launch (so loading the program and its
// libraries counts): the time until the program says its window has shown its first frame
// ("Window shown ..."), and until its dictionary is searchable ("Dictionary searchable: N entries"
// with N > 0). A line is counted when this process reads it, a millisecond or so after it is
// written. Beside the window's time stands the part of it before the program's main() runs (the
// launch's count less the program's own, which starts in main()). The peer of the warm start is
// the cold start of the same run; figures are medians of the runs. The warm start's memory is read
// from /proc three seconds after its catalogue shows: its anonymous memory and its peak resident set.
//
//   bench_startup [--runs N] [--program PATH] [--peer PATH] [--cpus LIST] [--window-only]
// --peer names a second build (an earlier one, say) measured in the same sitting, run for run in
// turn with the program. --cpus runs the programs on those cores only (taskset -c LIST), e.g. 0,1.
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
#include <map>
#include <optional>
#include <vector>

namespace {

struct Start
{
    double windowMs = 0;     // from launch until the first frame is said, seen from here
    double beforeMainMs = 0; // of it, before the program's main() (its own count starts there)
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
    double coldWindowMs = 0, coldBeforeMainMs = 0, coldSearchableMs = 0;
    double warmWindowMs = 0, warmBeforeMainMs = 0, warmSearchableMs = 0;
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

bool windowOnly = false;
QString cpus; // empty: every core

// One start, until both lines are seen (or two minutes pass); then the program is told to end.
std::optional<Start> startOnce(const QString &program, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    if (cpus.isEmpty())
        p.start(program, {});
    else
        p.start(QStringLiteral("taskset"), {QStringLiteral("-c"), cpus, program});
    if (!p.waitForStarted(10000))
        return std::nullopt;
    static const QRegularExpression shown(QStringLiteral("Window shown (\\d+) ms after launch"));
    static const QRegularExpression searchable(QStringLiteral("Dictionary searchable: ([1-9]\\d*) entries"));
    QString output;
    static const QRegularExpression catalogue(QStringLiteral("destination : /cinema"));
    const QRegularExpression &readyLine = windowOnly ? catalogue : searchable;
    std::optional<double> window, ownCount, ready;
    while (sinceLaunch.elapsed() < 120000 && (!window || !ready) && p.state() == QProcess::Running) {
        p.waitForReadyRead(50);
        output += QString::fromUtf8(p.readAll());
        const double now = double(sinceLaunch.nsecsElapsed()) / 1e6;
        if (!window) {
            const auto m = shown.match(output);
            if (m.hasMatch()) {
                window = now;
                ownCount = m.captured(1).toDouble();
            }
        }
        if (!ready && readyLine.match(output).hasMatch())
            ready = now;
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
    return Start{*window, std::max(0.0, *window - *ownCount), *ready, anonMb, peakRssMb};
}

std::optional<Run> runOnce(const QString &program)
{
    QTemporaryDir dir;
    const QProcessEnvironment env = freshHome(dir);
    const auto cold = startOnce(program, env);
    const auto warm = cold ? startOnce(program, env) : std::nullopt;
    if (!cold || !warm)
        return std::nullopt;
    return Run{cold->windowMs, cold->beforeMainMs, cold->searchableMs, warm->windowMs,
               warm->beforeMainMs, warm->searchableMs, warm->anonMb, warm->peakRssMb};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString program = QStringLiteral(VESK_BINARY_DIR "/bin/vesk");
    QString peer;
    const QStringList args = app.arguments();
    windowOnly = args.contains(QStringLiteral("--window-only"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--program"))
            program = args[++i];
        else if (args[i] == QLatin1String("--peer"))
            peer = args[++i];
        else if (args[i] == QLatin1String("--cpus"))
            cpus = args[++i] == QLatin1String("all") ? QString() : args[i];
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs a display: run it under scripts/test-env.sh\n");
        return 2;
    }
    QStringList programs{program};
    if (!peer.isEmpty())
        programs << peer;

    std::map<QString, std::vector<Run>> all;
    for (int r = 0; r < runs; ++r) {
        for (const QString &p : programs) {
            const auto run = runOnce(p);
            if (!run)
                return 1;
            all[p].push_back(*run);
            std::printf("run %d, %s: cold window %.0f ms (before main %.0f), searchable %.0f ms; warm window %.0f ms "
                        "(before main %.0f), searchable %.0f ms, anonymous %.0f MB, peak RSS %.0f MB\n",
                        r + 1, p == program ? "program" : "peer", run->coldWindowMs, run->coldBeforeMainMs,
                        run->coldSearchableMs, run->warmWindowMs, run->warmBeforeMainMs, run->warmSearchableMs,
                        run->warmAnonMb, run->warmPeakRssMb);
            std::fflush(stdout);
        }
    }
    const QString where = cpus.isEmpty() ? QStringLiteral("all %1 cores").arg(QThread::idealThreadCount())
                                         : QStringLiteral("cores %1 (taskset)").arg(cpus);
    for (const QString &p : programs) {
        const std::vector<Run> &v = all[p];
        std::printf("\n%s: %s\n", p == program ? "program" : "peer", qPrintable(p));
        std::printf("start (median of %d, %s), from launch  window shown (before main)  searchable\n", runs,
                    qPrintable(where));
        std::printf("first (imports)                      %9.0f ms (%4.0f ms)  %8.0f ms\n",
                    bench::medianOf(v, &Run::coldWindowMs), bench::medianOf(v, &Run::coldBeforeMainMs),
                    bench::medianOf(v, &Run::coldSearchableMs));
        std::printf("second (opens)                       %9.0f ms (%4.0f ms)  %8.0f ms\n",
                    bench::medianOf(v, &Run::warmWindowMs), bench::medianOf(v, &Run::warmBeforeMainMs),
                    bench::medianOf(v, &Run::warmSearchableMs));
        std::printf("second start's memory: anonymous %.0f MB, peak RSS %.0f MB\n", bench::medianOf(v, &Run::warmAnonMb),
                    bench::medianOf(v, &Run::warmPeakRssMb));
    }
    const std::vector<Run> &mine = all[program];
    const double coldWindow = bench::medianOf(mine, &Run::coldWindowMs);
    const double warmWindow = bench::medianOf(mine, &Run::warmWindowMs);
    const double warmReady = bench::medianOf(mine, &Run::warmSearchableMs);
    const double ratio = coldWindow > 0 ? warmWindow / coldWindow : 0;
    std::printf("\nprogram:\nsecond / first window: %.2fx (goal at most 1.2x) %s\n", ratio, ratio <= 1.2 ? "met" : "NOT met");
    std::printf("second start searchable: %.0f ms (goal at most 1000 ms) %s\n", warmReady,
                warmReady <= 1000 ? "met" : "NOT met");
    const double anon = bench::medianOf(mine, &Run::warmAnonMb);
    std::printf("second start, 3 s after the catalogue shows: anonymous memory %.0f MB (goal at most 120 MB) %s, "
                "peak RSS %.0f MB\n",
                anon, anon <= 120 ? "met" : "NOT met", bench::medianOf(mine, &Run::warmPeakRssMb));
    if (!peer.isEmpty()) {
        const std::vector<Run> &theirs = all[peer];
        const auto versus = [&](double Run::*field) {
            const double b = bench::medianOf(theirs, field);
            return b > 0 ? bench::medianOf(mine, field) / b : 0;
        };
        std::printf("program / peer: warm window %.2fx, warm searchable %.2fx, cold window %.2fx, "
                    "warm anonymous memory %.2fx\n",
                    versus(&Run::warmWindowMs), versus(&Run::warmSearchableMs), versus(&Run::coldWindowMs),
                    versus(&Run::warmAnonMb));
    }
    return 0;
}

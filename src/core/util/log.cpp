/*
 * Builds a coloured, time-stamped line for each message and writes it to stderr, flushing at once
 * so that nothing waits in a buffer.
 */
#include "core/util/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

QString Log::timeStamp(qint64 micros)
{
    // Example: 1500000 microseconds split into second 1 and fraction 500000, printed as ".500000".
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    const int fraction = static_cast<int>(micros % 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%06d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, fraction);
    return QString::fromLatin1(buffer);
}

QString Log::formatLine(const QString &message, const char *escape, qint64 micros)
{
    return timeStamp(micros) + QLatin1String(escape) + QStringLiteral("  ") + message
        + QLatin1Char(' ') + QLatin1String(kReset);
}

void Log::_log(const QString &message, const char *escape)
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Built before the lock is taken, so threads wait only for the write itself; lines can
    // therefore appear slightly out of time order.
    const QByteArray line = formatLine(message, escape, micros).toUtf8() + '\n';
    // One lock so lines from several threads never interleave; a long entry is
    // written whole rather than cut.
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

#pragma once

#include <QDateTime>
#include <QString>

// Console log with four coloured levels. Lines go to the debug console only,
// never to a file.
class Log
{
public:
    static constexpr const char *kInfo = "\033[34m";
    static constexpr const char *kDebug = "\033[38m";
    static constexpr const char *kError = "\033[31m";
    static constexpr const char *kSuccess = "\033[32m";
    static constexpr const char *kReset = "\033[0m";

    static void i(const QString &message) { _log(message, kInfo); }
    static void d(const QString &message) { _log(message, kDebug); }
    static void e(const QString &message) { _log(message, kError); }
    static void s(const QString &message) { _log(message, kSuccess); }

    // "2024-01-31 13:05:09.123456" + escape + "  " + message + " " + reset.
    static QString formatLine(const QString &message, const char *escape, qint64 microsSinceEpoch);
    static QString timeStamp(qint64 microsSinceEpoch);

private:
    static void _log(const QString &message, const char *escape);
};

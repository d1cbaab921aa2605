#include "app/quit_hook.h"

#include "core/util/log.h"
#include "store/box/kesto.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_UNIX
// The handler only writes one byte; the event loop reads it.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
#endif
} // namespace

QuitHook::QuitHook(QObject *parent)
    : QObject(parent)
{
}

QuitHook::~QuitHook()
{
#ifdef Q_OS_UNIX
    if (_notifier) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
#endif
}

void QuitHook::catchSignals()
{
#ifdef Q_OS_UNIX
    if (_notifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        Log::e(QStringLiteral("Quit signals are not caught: no socket pair"));
        return;
    }
    _notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        Log::i(QStringLiteral("Asked to quit by a signal"));
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

bool QuitHook::closeStore(std::chrono::milliseconds bound)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        window->hide();
    // Continuations already queued on this thread may still hand writes to the store.
    QCoreApplication::processEvents();

    QFuture<void> closing = Kesto.close();
    // The main loop has ended (and a new QEventLoop would return at once), so
    // events are run here until the boxes are closed or the bound is reached.
    QDeadlineTimer deadline(bound);
    while (!closing.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    if (!closing.isFinished()) {
        Log::e(QStringLiteral("The store had not closed %1 s after quitting: writes still queued may be lost")
                   .arg(bound.count() / 1000.0));
        return false;
    }
    Log::i(QStringLiteral("Store closed"));
    return true;
}

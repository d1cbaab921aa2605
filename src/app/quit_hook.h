#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;

// The program's orderly end. Every way out (the window closed, Qt.quit, SIGTERM,
// SIGINT) ends the event loop; after it the windows hide, the writes still queued
// on the store's I/O threads finish and every box is closed, so nothing the
// learner did just before quitting is lost and no lock file is left behind.
class QuitHook : public QObject
{
    Q_OBJECT
public:
    explicit QuitHook(QObject *parent = nullptr);
    ~QuitHook() override;

    // SIGTERM and SIGINT quit the event loop instead of killing the process.
    void catchSignals();

    // Hides every window, lets queued work run, then waits (at most `bound`) for
    // every box to close. False when the store was still closing at the bound.
    static bool closeStore(std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    QSocketNotifier *_notifier = nullptr;
};

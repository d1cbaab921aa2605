#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QQmlApplicationEngine;
class QQuickWindow;
class QWindow;

// The start-up sequence of main, step by step; each awaited step finishes
// before the next starts, and the first failure ends the sequence.
class StartUp : public QObject
{
    Q_OBJECT
public:
    StartUp(QQmlApplicationEngine &engine, QElapsedTimer sinceLaunch, QObject *parent = nullptr);

    // Runs everything from the container to the root view.
    QFuture<void> run(const QString &environment = QStringLiteral("prod"));

    // Window options: normal state, 900 by 680, centred on the screen under
    // the pointer (the primary one when none is), transparent; then shown and focused.
    static void readyToShow(QWindow *window);
    // The first geometry in a screen's work area: the wanted size, cut to the
    // area (never below the window's minimum), centred; a window larger than the
    // area keeps its top left corner, and so its title bar, in the area.
    static QRect firstGeometry(QSize wanted, QSize minimum, const QRect &area);
    // Tells of a failed start in a window of its own, centred, in the interface's language (the
    // saved locale, else the start locale), naming the folder when the data folder could not be
    // made. False when no window can be shown; otherwise the window follows once its texts are
    // read.
    static bool showFailure(std::exception_ptr error);

    QQuickWindow *window() const { return _window; }

signals:
    void windowShown();

private:
    QFuture<void> _loadFonts();
    QFuture<void> _ensureAnalyticsId();
    void _runRootView();
    // Tells the learner of the box files moved aside since the last time.
    void _tellMovedAside();
    // Runs `tell` once the interface has its language for the run: at once when it is Persian,
    // else after the start-up screen's switch (or its failure).
    void _inSettledLanguage(std::function<void()> tell);
    void _loadMediaLibrary();
    // The speech engine, made on its own thread once the dictionary's box is open, with the
    // learner's stored voice.
    void _startSpeechEngine();

    QQmlApplicationEngine &_engine;
    QElapsedTimer _sinceLaunch;
    qsizetype _movedAsideTold = 0;
    bool _languageSettled = false;
    QList<std::function<void()>> _untilLanguageSettled;
    // Step 7 has been reached / the window has shown its first frame: the media library loads once
    // both hold.
    bool _mediaLibraryDue = false;
    bool _windowShown = false;
    QQuickWindow *_window = nullptr;
};

// The environment the container is built for: "--env <name>" (or
// "--env=<name>") among the arguments, which is taken out of them, else the
// variable VESK_ENV, else "prod". Empty, with `error` set, for a name other
// than "prod", "dev" or "test".
QString launchEnvironment(QStringList &arguments, QString *error);

// Registers the "vesklink" scheme for the current user, not awaited: the
// registry's class key on Windows, a desktop entry and the scheme's default
// handler elsewhere (SchemeRegistration).
void registerWindowsSchema();
// The analytics session with the stream settings of the build configuration
// and the installation's identifier.
QFuture<void> startAnalytics(const QString &appInstanceId);

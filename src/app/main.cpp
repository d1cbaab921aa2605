#include "app/keep_libraries_loaded.h"
#include "app/quit_hook.h"
#include "app/single_instance.h"
#include "app/stall_probe.h"
#include "app/start_up.h"
#include "core/config/package_info.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_link_source.h"
#include "core/util/error_text.h"
#include "core/util/log.h"
#include "presentation/widget/cinema/image_cache.h"
#include "store/crypto/openssl_lifetime.h"
#include "store/kesto_error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <cerrno>
#include <clocale>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VeskPlugin)

namespace {

// A file named relative to the folder this launch runs in means that folder's
// file, wherever the running copy was started: it is handed over absolute.
// Links (an address with a scheme, the program's own links) stay as they are.
QString asHandedOver(const QString &argument)
{
    if (argument.isEmpty() || argument.contains(QLatin1String("://"))
        || argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return argument;
    return QDir::cleanPath(QDir::current().absoluteFilePath(argument));
}

// Whether the start failed because another process holds the store's boxes: a
// running copy this launch found no way to reach (it listens under another
// session's runtime folder). Waiting gains nothing; the launch ends at once.
bool storeHeldElsewhere(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(unwrappedError(error));
    } catch (const KestoError &e) {
        return e.kind() == KestoError::Kind::Io && e.osError() == EWOULDBLOCK;
    } catch (...) {
    }
    return false;
}

// `storeClosed` tells whether the store's boxes were all closed on the way out.
int runProgram(QGuiApplication &app, QElapsedTimer sinceLaunch, bool &storeClosed)
{
    QGuiApplication::setApplicationName(QStringLiteral("vesk-player"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("V E S K Player"));
    QGuiApplication::setApplicationVersion(PackageInfo::ofThisBuild().version);
    // libmpv refuses to start with another numeric locale.
    std::setlocale(LC_NUMERIC, "C");

    // A second launch hands its argument to the running one and ends; two
    // processes would fight over the store's locks.
    QStringList arguments = app.arguments().mid(1);
    // "--env test" runs on the canned answers of the mock services.
    QString envError;
    const QString environment = launchEnvironment(arguments, &envError);
    if (environment.isEmpty()) {
        std::fprintf(stderr, "V E S K Player could not start: %s\n", qPrintable(envError));
        return 2;
    }
    for (QString &argument : arguments)
        argument = asHandedOver(argument);
    SingleInstance instance;
    switch (instance.start(arguments)) {
    case SingleInstance::Role::Forwarded:
        std::fprintf(stdout, "Handed over to the running V E S K Player.\n");
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "V E S K Player could not start: single instance: %s\n",
                     qPrintable(instance.errorString()));
        return 2;
    case SingleInstance::Role::Primary:
        break;
    }
    // Signals and closed windows alike end in the store's orderly close below.
    QuitHook quitHook;
    quitHook.catchSignals();
    AppLinkSource::instance().setInitialLink(arguments.value(0));
    QObject::connect(&instance, &SingleInstance::argumentReceived, &AppLinkSource::instance(),
                     [](const QString &argument) {
                         Log::i(QStringLiteral("Argument from another launch: ") + argument);
                         AppLinkSource::instance().deliver(argument);
                     });

    QQmlApplicationEngine engine;
    // The module "Vesk" lives at qrc:/Vesk/.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Catalogue images are kept on disk between runs.
    ImageCacheNetworkFactory imageCache;
    engine.setNetworkAccessManagerFactory(&imageCache);
    StartUp startUp(engine, sinceLaunch);
    // Measures the window's stalls from its first frame on, when asked to.
    if (StallProbe *probe = StallProbe::createIfAsked(&startUp))
        QObject::connect(&startUp, &StartUp::windowShown, probe, &StallProbe::begin);
    QObject::connect(&instance, &SingleInstance::activationRequested, &startUp, [&startUp] {
        if (QWindow *w = startUp.window()) {
            w->show();
            w->raise();
            w->requestActivate();
        }
    });

    // A failed start says why on stderr and in a window, and ends non-zero.
    int exitCode = 0;
    startUp.run(environment).then(&startUp, [&](QFuture<void> finished) {
        try {
            finished.waitForFinished();
        } catch (...) {
            const QString reason = errorText(std::current_exception());
            exitCode = 1;
            // A store another copy holds ends the launch at once: waiting at a window gains nothing.
            const bool held = storeHeldElsewhere(std::current_exception());
            if (held)
                std::fprintf(stderr,
                             "V E S K Player could not start: another V E S K Player is running with the same "
                             "files and this launch could not reach it to hand over to it (it runs in another "
                             "session): %s\n",
                             qPrintable(reason));
            else
                std::fprintf(stderr, "V E S K Player could not start: %s\n", qPrintable(reason));
            std::fflush(stderr);
            if (QWindow *w = startUp.window())
                w->hide();
            if (held || !StartUp::showFailure(std::current_exception()))
                QCoreApplication::exit(1);
        }
    });
    const int loop = app.exec();
    storeClosed = QuitHook::closeStore();
    return exitCode != 0 ? exitCode : loop;
}

} // namespace

int main(int argc, char *argv[])
{
    keepOpenSslUntilExit();
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();

    // The player renders through OpenGL; this must precede every window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    // 1. The UI toolkit.
    QGuiApplication app(argc, argv);
    bool storeClosed = true;
    const int code = runProgram(app, sinceLaunch, storeClosed);
    // The container's objects (the network clients and their threads, the services) go while the
    // application object still lives and runs their deferred deletions; left to the end of the
    // process they would outlive it, and what they hand to deleteLater would never go. A store
    // still at work past its bound keeps them: the process ends around it, as it must.
    if (storeClosed) {
        ServiceLocator::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    keepLibrariesLoaded();
    return code;
}

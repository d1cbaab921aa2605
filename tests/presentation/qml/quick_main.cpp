#include "app/keep_libraries_loaded.h"
#include "core/util/localization.h"
#include "store/crypto/openssl_lifetime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(VeskPlugin)

namespace {
// Before main, which the test macro below writes.
const bool openSslKept = (keepOpenSslUntilExit(), true);
} // namespace

// QML component tests (tst_*.qml beside this file) with the "Vesk" module.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        std::setlocale(LC_NUMERIC, "C");
        // The application's own scene graph (OpenGL, here through the test display),
        // not the software fallback the offscreen platform would pick on its own.
        qputenv("QT_QUICK_BACKEND", "rhi");
        qputenv("QSG_RHI_BACKEND", "opengl");
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The shell's texts come from the translation files, in English here.
        auto &l10n = Localization::instance();
        if (l10n.isLoaded())
            return;
        auto loaded = l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"), QStringLiteral("en_US"),
                                [](const QString &) { return QtFuture::makeReadyFuture(); });
        QElapsedTimer t;
        t.start();
        while (!loaded.isFinished() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // After the last test, while the application object still lives.
    void cleanupTestCase() { keepLibrariesLoaded(); }
};

QUICK_TEST_MAIN_WITH_SETUP(vesk_qml, Setup)

#include "quick_main.moc"

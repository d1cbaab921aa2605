/*
 * Runs the GoogleTest suite inside a QGuiApplication, with the graphics API chosen before a window
 * exists.
 */
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <clocale>

#include "app/keep_libraries_loaded.h"
#include "store/crypto/openssl_lifetime.h"

Q_IMPORT_QML_PLUGIN(VeskPlugin)

// GUI tests run with the same graphics set-up as the application.
int main(int argc, char **argv)
{
    keepOpenSslUntilExit();
    ::testing::InitGoogleTest(&argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // On Unix the application's constructor adopts the user's locale, so this must follow it;
    // otherwise C number parsing could expect a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    const int result = RUN_ALL_TESTS();
    keepLibrariesLoaded();
    return result;
}

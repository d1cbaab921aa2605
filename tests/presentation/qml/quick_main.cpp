#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(VeskPlugin)

// QML component tests (tst_*.qml beside this file) with the "Vesk" module.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { std::setlocale(LC_NUMERIC, "C"); }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(vesk_qml, Setup)

#include "quick_main.moc"

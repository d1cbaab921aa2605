#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(VeskPlugin)

QUICK_TEST_MAIN(vesk_qml)

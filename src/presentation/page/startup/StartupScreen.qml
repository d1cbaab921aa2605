import QtQuick
import Vesk

// Placeholder until the start-up screen is built: goes straight on to the catalogue.
PlaceholderPage {
    Component.onCompleted: Qt.callLater(function () { GlobalProvider.router.go("/cinema") })
}

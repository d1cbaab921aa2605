import QtQuick
import QtQuick.Controls
import Vesk

// Covers its space, swallows every tap and shows a spinner.
Item {
    id: root
    anchors.fill: parent
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }
    Item {
        width: 100
        height: 100
        anchors.centerIn: parent
        BusyIndicator {
            anchors.centerIn: parent
            width: 56
            height: 56
            running: root.visible
            palette.dark: AppTheme.primary
        }
    }
}

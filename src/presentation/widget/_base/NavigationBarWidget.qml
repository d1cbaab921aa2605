import QtQuick
import Vesk

Item {
    id: root
    property var entries: []
    signal tapped(int index)
    height: 72

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 5
        Repeater {
            model: root.entries
            NavigationButtonWidget {
                objectName: "navEntry" + index
                width: Math.max(implicitWidth, 72)
                label: modelData.label
                active: modelData.active
                outlineIcon: modelData.outlineIcon
                boldIcon: modelData.boldIcon
                tapAction: function() { root.tapped(index) }
            }
        }
    }
}

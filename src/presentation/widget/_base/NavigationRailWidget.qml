import QtQuick
import Vesk

Item {
    id: root
    property var entries: []
    signal tapped(int index)
    width: 80

    Column {
        anchors.centerIn: parent
        Repeater {
            model: root.entries
            NavigationButtonWidget {
                objectName: "navEntry" + index
                anchors.horizontalCenter: parent.horizontalCenter
                label: modelData.label
                active: modelData.active
                outlineIcon: modelData.outlineIcon
                boldIcon: modelData.boldIcon
                tapAction: function() { root.tapped(index) }
            }
        }
    }
}

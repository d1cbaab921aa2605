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
            // One entry per row, kept while the location changes: the entries' state follows it.
            // (Handed the new list itself, the repeater would make and paint every entry anew at
            // each page change.)
            model: root.entries.length
            NavigationButtonWidget {
                objectName: "navEntry" + index
                width: Math.max(implicitWidth, 72)
                readonly property var entry: root.entries[index]
                label: entry.label
                active: entry.active
                outlineIcon: entry.outlineIcon
                boldIcon: entry.boldIcon
                tapAction: function() { root.tapped(index) }
            }
        }
    }
}

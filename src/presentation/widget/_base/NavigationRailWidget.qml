import QtQuick
import Vesk

// The side menu: its entries centred in the rail's height, scrolled (and
// clipped below the title bar) when the window is too short for all of them.
Item {
    id: root
    property var entries: []
    signal tapped(int index)
    width: 80

    Flickable {
        id: flick
        objectName: "navigationRailList"
        anchors.fill: parent
        clip: true
        contentWidth: width
        // A little room above the first entry and below the last one when it scrolls.
        contentHeight: Math.max(height, column.height + 8)
        interactive: column.height > height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(4, (flick.height - height) / 2)
            Repeater {
                // One entry per row, kept while the location changes: the entries' state follows it.
                // (Handed the new list itself, the repeater would make and paint every entry anew at
                // each page change.)
                model: root.entries.length
                NavigationButtonWidget {
                    objectName: "navEntry" + index
                    anchors.horizontalCenter: parent.horizontalCenter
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
}

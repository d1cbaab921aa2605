import QtQuick
import Vesk

// The card row of one category: a box 300 high with a lazily built horizontal list.
Item {
    id: root
    property var items: []
    signal tap(var post)

    implicitHeight: 300
    ListView {
        objectName: "categoryItems"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 10
        clip: true
        model: root.items
        boundsBehavior: Flickable.StopAtBounds
        delegate: CinemaItemWidget {
            required property var modelData
            card: modelData
            onTap: function(post) { root.tap(post) }
        }
    }
}

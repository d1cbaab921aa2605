import QtQuick
import Vesk

// Nothing left to review in this box.
Item {
    id: root
    width: 360
    height: 120
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        DashedBorder { anchors.fill: parent; radius: 12; color: "#4CAF50" }
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        VeskIcon { anchors.horizontalCenter: parent.horizontalCenter; glyph: "\ue876"; size: 32; color: "#4CAF50" }
        Text {
            objectName: "emptyBoxText"
            text: Strings.no_item_to_review_in_leitner_box
            color: "#4CAF50"
            font.pixelSize: 14
        }
    }
}

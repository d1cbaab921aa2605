import QtQuick
import Vesk

Item {
    anchors.fill: parent
    Row {
        anchors.centerIn: parent
        spacing: 8
        VeskIcon { glyph: "\ue001"; size: 22; color: "#FF5449"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.error_message_not_found_any_item
            color: "#FF5449"
            font.pixelSize: 14
        }
    }
}

import QtQuick
import Vesk

// The review page's title row, in blue with the box icon; its tap does nothing.
Row {
    id: root
    property string title: ""
    spacing: 8
    VeskIcon { glyph: "\ue1a1"; size: 22; color: "#2196F3"; anchors.verticalCenter: parent.verticalCenter }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        color: "#2196F3"
        font.pixelSize: 16
        font.bold: true
    }
}

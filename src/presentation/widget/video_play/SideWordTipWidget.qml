import QtQuick
import Vesk

Row {
    id: root
    property var tip
    readonly property color kindColor: WordTipStyle.color(tip ? tip.tt : 0)
    spacing: 4
    layoutDirection: Qt.LeftToRight

    Rectangle {
        id: chip
        implicitWidth: label.implicitWidth + 8
        implicitHeight: label.implicitHeight + 8
        color: Qt.rgba(0x11 / 255, 0x18 / 255, 0x27 / 255, 0.5)
        radius: 4
        Text {
            id: label
            anchors.centerIn: parent
            text: root.tip && root.tip.wt ? root.tip.wt : ""
            textFormat: Text.PlainText
            color: root.kindColor
            font.pixelSize: 16
        }
        MouseArea {
            anchors.fill: parent
            onClicked: popup.open()
        }
        WordTipToolTip {
            id: popup
            objectName: "tipPopup"
            anchor: chip
            tip: root.tip
            // The surrounding text's direction: the interface's language, not the platform's.
            direction: Strings.isRtl ? "right" : "left"
        }
    }
    Rectangle {
        width: 8; height: 8; radius: 4
        anchors.verticalCenter: parent.verticalCenter
        color: root.kindColor
    }
}

import QtQuick
import Vesk

// One contact button: its icon, the label and an optional sub-text that
// always reads left to right (handles and addresses).
SmoothRectView {
    id: button
    property color backgroundColor: "purple"
    property color textColor: "white"
    property string icon: ""
    property string label: ""
    property string subText: ""
    property var action: null

    width: parent ? parent.width - 20 : 300
    height: 56
    margin: 10
    radius: 15
    color: backgroundColor
    tapAction: function() { if (typeof button.action === "function") button.action() }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16
        VeskIcon { anchors.verticalCenter: parent.verticalCenter; glyph: button.icon; size: 22; color: button.textColor }
        // The label, then its sub-text, left to right in either layout.
        Row {
            objectName: "contactTitleRow"
            anchors.verticalCenter: parent.verticalCenter
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            spacing: 8
            Text { text: button.label; color: button.textColor; font.pixelSize: 15 }
            Text {
                objectName: "contactSubText"
                visible: button.subText !== ""
                // A left-to-right mark first: the handle keeps "@" in front under a
                // right-to-left paragraph.
                text: "\u200E" + button.subText
                color: button.textColor
                opacity: 0.85
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
            }
        }
    }
}

import QtQuick
import Vesk

// The native-language sentence at the top of the video, with a tab that hides it.
Column {
    id: root
    property string text: ""
    property bool shown: true
    // The width the text may take (the picture's); a longer sentence wraps.
    property real maxWidth: 1000
    readonly property bool tabVisible: !shown || text.length > 0
    readonly property color panel: Qt.rgba(0x0F / 255, 0x17 / 255, 0x2A / 255, 0.7)

    Item {
        id: tab
        objectName: "nativeTab"
        visible: root.tabVisible
        width: 40
        height: 20
        anchors.horizontalCenter: parent.horizontalCenter
        clip: true
        // Rounded top corners while shown, rounded bottom corners while hidden.
        Rectangle {
            width: parent.width
            height: parent.height + 10
            y: root.shown ? 0 : -10
            radius: 10
            color: root.panel
        }
        Text {
            anchors.centerIn: parent
            text: root.shown ? "\ue5ce" : "\ue5cf"
            font.family: AppTheme.iconFont
            font.pixelSize: 16
            color: "#F9FAFB"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.shown = !root.shown
        }
    }
    Rectangle {
        objectName: "nativeText"
        visible: root.shown && root.text.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        implicitWidth: Math.max(Math.min(200, root.maxWidth), label.width + 16)
        implicitHeight: label.height + 8
        color: root.panel
        Text {
            id: label
            anchors.centerIn: parent
            width: Math.max(0, Math.min(implicitWidth, root.maxWidth - 16))
            wrapMode: Text.Wrap
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 22
            color: "#F9FAFB"
            horizontalAlignment: Text.AlignHCenter
            // Laid out by its own direction inside a right-to-left region.
            LayoutMirroring.enabled: true
        }
    }
}

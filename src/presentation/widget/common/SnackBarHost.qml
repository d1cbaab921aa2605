import QtQuick
import Vesk

// The application-wide messenger's view: the current snack bar floats above the
// bottom edge; only its card is seen.
Item {
    id: host
    anchors.fill: parent
    z: 9000
    readonly property alias messenger: messenger
    property real bottomMargin: 16

    SnackBarMessenger { id: messenger }

    readonly property var current: messenger.current
    readonly property bool toast: messenger.showing && current.toast === true

    Item {
        id: slot
        objectName: "snackBar"
        visible: messenger.showing
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: host.bottomMargin
        width: host.toast ? toastView.width : Math.min(560, host.width - 32)
        height: host.toast ? toastView.height : card.height
        opacity: messenger.showing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180 } }

        // The titled card of the error, success and information kinds.
        Item {
            id: card
            objectName: "snackBarCard"
            visible: !host.toast
            width: parent.width
            height: Math.max(86, textColumn.implicitHeight + 32)
            readonly property color accent: host.current.color !== undefined ? host.current.color : "#3282B8"
            readonly property string glyph: host.current.kind === "failure" ? "\ue5cd"
                                          : host.current.kind === "success" ? "\ue5ca" : "\ue8fd"

            SmoothRectShape { anchors.fill: parent; radius: 20; color: card.accent }
            // Decorative bubbles, darker shades of the accent. Everything is
            // anchored to the start side, so a right-to-left interface mirrors
            // the whole card (fixed x positions would not be).
            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    width: 70; height: 70; radius: 35
                    anchors.left: parent.left; anchors.leftMargin: -18
                    anchors.top: parent.bottom; anchors.topMargin: -44
                    color: Qt.darker(card.accent, 1.35)
                }
                Rectangle {
                    width: 26; height: 26; radius: 13
                    anchors.left: parent.left; anchors.leftMargin: 40
                    anchors.top: parent.bottom; anchors.topMargin: -20
                    color: Qt.darker(card.accent, 1.35)
                }
            }
            Rectangle {
                objectName: "snackBarIcon"
                width: 36; height: 36; radius: 18
                anchors.left: parent.left; anchors.leftMargin: 14
                anchors.top: parent.top; anchors.topMargin: 12
                color: Qt.darker(card.accent, 1.35)
                VeskIcon { anchors.centerIn: parent; glyph: card.glyph; size: 20; color: "white" }
            }
            Column {
                id: textColumn
                objectName: "snackBarTextColumn"
                anchors.left: parent.left
                anchors.leftMargin: 66
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "snackBarTitle"
                    width: parent.width
                    visible: text !== ""
                    text: host.current.title !== undefined ? host.current.title : ""
                    // Set, so that it is mirrored with the layout: the start
                    // side of the interface, whatever the text's own direction.
                    horizontalAlignment: Text.AlignLeft
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "snackBarMessage"
                    width: parent.width
                    text: host.current.message !== undefined ? host.current.message : ""
                    horizontalAlignment: Text.AlignLeft
                    color: "white"
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }

        // The short copied note.
        SmoothRectView {
            id: toastView
            objectName: "toast"
            visible: host.toast
            anchors.centerIn: parent
            radius: 10
            color: "#61000000"
            horizontalPadding: 16
            verticalPadding: 8
            Text {
                text: host.current.message !== undefined ? host.current.message : ""
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
            }
        }
    }
}

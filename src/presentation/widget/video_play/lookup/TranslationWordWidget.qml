import QtQuick
import QtQuick.Controls
import Vesk

// The online translation of a selection: the service's mark, then the Persian
// text right to left, or the English source left to right while it is awaited.
// A canned answer (the "test" environment) says so in place of the mark.
Rectangle {
    id: root
    property string source: ""
    property string translation: ""
    property bool pending: true
    property string error: ""
    property bool canned: false

    implicitWidth: flow.implicitWidth + 16
    implicitHeight: flow.implicitHeight + 8
    radius: 6
    color: Qt.rgba(0x11 / 255, 0x18 / 255, 0x27 / 255, 0.85)
    Component.onCompleted: console.debug("buildScreen TranslationWordWidget")

    Row {
        id: flow
        anchors.centerIn: parent
        spacing: 8
        layoutDirection: Qt.RightToLeft

        VeskIcon {
            visible: !root.canned
            glyph: "\ue8e2"; size: 20; color: "#448AFF"; anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            objectName: "cannedMark"
            visible: root.canned
            anchors.verticalCenter: parent.verticalCenter
            width: cannedText.implicitWidth + 12
            height: cannedText.implicitHeight + 6
            radius: 4
            color: "#F59E0B"
            Text {
                id: cannedText
                anchors.centerIn: parent
                text: Strings.canned_translation
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: "#111827"
            }
        }
        Text {
            objectName: "translationText"
            visible: !root.pending
            text: root.translation
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            LayoutMirroring.enabled: true
            font.pixelSize: 18
            color: "#F9FAFB"
            width: Math.min(implicitWidth, 700)
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "translationSource"
            visible: root.pending
            text: root.source
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 16
            color: "#CBD5E1"
            width: Math.min(implicitWidth, 500)
            elide: Text.ElideRight
        }
        BusyIndicator {
            objectName: "translationProgress"
            visible: root.pending && root.error === ""
            running: visible
            width: 22; height: 22
        }
        Text {
            objectName: "translationError"
            visible: root.pending && root.error !== ""
            text: root.error
            textFormat: Text.PlainText
            color: "#F87171"
            font.pixelSize: 13
            width: Math.min(implicitWidth, 300)
            elide: Text.ElideRight
        }
    }
}

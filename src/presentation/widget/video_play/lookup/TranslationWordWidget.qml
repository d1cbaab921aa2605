import QtQuick
import QtQuick.Controls
import Vesk

// The online translation of a selection: the service's mark, then the Persian
// text right to left, or the English source left to right while it is awaited.
Rectangle {
    id: root
    property string source: ""
    property string translation: ""
    property bool pending: true
    property string error: ""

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

        VeskIcon { glyph: "\ue8e2"; size: 20; color: "#448AFF"; anchors.verticalCenter: parent.verticalCenter }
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

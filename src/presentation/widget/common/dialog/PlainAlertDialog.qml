import QtQuick
import Vesk

// The toolkit-style alert around a given component, with one "OK" action.
Item {
    id: root
    property QtObject dialogState: null
    property real maxWidth: 560
    width: Math.min(Math.max(280, content.implicitWidth + 48), maxWidth)
    height: content.implicitHeight + 24 + 24 + 52

    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    SmoothRectShape { anchors.fill: parent; radius: 28; color: "#2D3228" }

    Loader {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        sourceComponent: root.dialogState ? root.dialogState.plainContent : null
    }
    SmoothRectView {
        objectName: "plainOkButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        radius: 10
        color: "transparent"
        horizontalPadding: 12
        verticalPadding: 10
        tapAction: function() { root.dialogState.confirm() }
        Text { text: "OK"; color: AppTheme.primary; font.pixelSize: 16; font.weight: Font.Medium }
    }
}

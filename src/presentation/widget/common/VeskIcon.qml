import QtQuick
import Vesk

// A Material Icons glyph; outlined draws the glyph's contour instead of filling it.
Item {
    id: root
    property string glyph: ""
    property real size: 20
    property color color: AppTheme.onSurface
    property bool outlined: false

    implicitWidth: size
    implicitHeight: size

    Text {
        anchors.centerIn: parent
        visible: !root.outlined
        text: root.glyph
        color: root.color
        font.family: AppTheme.iconFont
        font.pixelSize: root.size
        renderType: Text.QtRendering
    }
    OutlineText {
        anchors.centerIn: parent
        visible: root.outlined
        text: root.glyph
        fontFamily: AppTheme.iconFont
        fontSize: root.size
        fillColor: "transparent"
        strokeColor: root.color
        strokeWidth: Math.max(1.2, root.size / 14)
    }
}

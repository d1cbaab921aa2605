import QtQuick
import Vesk

// An icon: either a code point that the screens name (code, drawn through the
// icon table Icons) or a Material Icons glyph as it stands (glyph, filled
// style). outlined draws the glyph's contour instead of filling it.
Item {
    id: root
    property int code: 0
    property string glyph: ""
    property real size: 20
    property color color: AppTheme.onSurface
    property bool outlined: false

    readonly property string drawnText: code > 0 ? Icons.glyph(code) : glyph
    readonly property string drawnFamily: code > 0 ? Icons.family(code) : AppTheme.iconFont

    implicitWidth: size
    implicitHeight: size

    Text {
        anchors.centerIn: parent
        visible: !root.outlined
        text: root.drawnText
        textFormat: Text.PlainText
        color: root.color
        font.family: root.drawnFamily
        font.pixelSize: root.size
        renderType: Text.QtRendering
    }
    OutlineText {
        anchors.centerIn: parent
        visible: root.outlined
        text: root.drawnText
        fontFamily: root.drawnFamily
        fontSize: root.size
        fillColor: "transparent"
        strokeColor: root.color
        strokeWidth: Math.max(1.2, root.size / 14)
    }
}

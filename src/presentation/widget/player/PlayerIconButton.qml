import QtQuick
import QtQuick.Controls
import Vesk

// A round icon button of the player views; its glyph is a Material Icons
// code point, so it never depends on which fallback font has a symbol. It never takes keyboard focus, so
// Space always reaches the player's shortcuts instead of clicking it.
ToolButton {
    id: root
    property string glyph
    property real glyphSize: 24
    property string tip
    property color glyphColor: "white"
    focusPolicy: Qt.NoFocus
    implicitWidth: 48
    implicitHeight: 48
    padding: 0
    hoverEnabled: true
    contentItem: Text {
        text: root.glyph
        color: root.glyphColor
        font.family: AppTheme.iconFont
        font.pixelSize: root.glyphSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        style: Text.Raised
        styleColor: "#80000000"
    }
    background: Rectangle {
        radius: width / 2
        color: root.hovered ? "#22FFFFFF" : "transparent"
    }
    ToolTip.visible: tip.length > 0 && hovered
    ToolTip.delay: 2000
    ToolTip.text: tip
}

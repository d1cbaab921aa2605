import QtQuick
import QtQuick.Controls
import Vesk

// One fact of a catalogue card: an icon and a text in the given direction,
// with a tooltip after the pointer has rested on it for 2 seconds.
Item {
    id: root
    property int glyph: 0
    property string text: ""
    property color color: AppTheme.onSurface
    property bool rightToLeft: false
    property string tip: ""

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 3
        layoutDirection: root.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
        VeskIcon {
            code: root.glyph
            size: 14
            color: root.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "factText"
            text: root.text
            textFormat: Text.PlainText
            color: root.color
            font.pixelSize: 11
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.tip !== ""
    ToolTip.delay: 2000
    ToolTip.text: root.tip
}

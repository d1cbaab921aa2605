import QtQuick
import Vesk

// One menu entry: an icon pill (filled and highlighted while active) over its label.
Item {
    id: root
    property string label
    property bool active: false
    property string outlineIcon   // empty: the bold glyph drawn as an outline
    property string boldIcon
    property var tapAction: null

    function tap() { if (typeof root.tapAction === "function") root.tapAction() }

    implicitWidth: Math.max(64, col.implicitWidth)
    implicitHeight: col.implicitHeight

    Column {
        id: col
        anchors.horizontalCenter: parent.horizontalCenter
        SmoothRectView {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 28
            radius: 10
            color: root.active ? AppTheme.primary : "transparent"
            // The lit entry changes with the page at once: a fade would draw the whole window
            // again for every step of it while the new page is being made.
            animateColor: false
            VeskIcon {
                anchors.centerIn: parent
                size: 20
                glyph: root.active || root.outlineIcon === "" ? root.boldIcon : root.outlineIcon
                outlined: !root.active && root.outlineIcon === ""
                color: root.active ? AppTheme.onPrimary : AppTheme.onBackground
            }
        }
        Item { width: 1; height: 5 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            font.pixelSize: 12
            font.bold: root.active
            color: root.active ? AppTheme.onSurface : AppTheme.onSurfaceVariant
        }
        Item { width: 1; height: 15 }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tap()
    }
}

import QtQuick
import Vesk

// The smooth-cornered button: its child (normally an icon) spaced evenly inside.
Item {
    id: root

    property real radius: 10
    property color color: AppTheme.secondaryContainer
    property var tapAction: null
    default property alias content: row.data
    readonly property alias pressed: area.pressed
    signal pressStarted()
    signal pressEnded()

    implicitWidth: 36
    implicitHeight: 36

    SmoothRectShape {
        anchors.fill: parent
        radius: root.radius
        color: root.color
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    SmoothRectShape {
        anchors.fill: parent
        radius: root.radius
        color: AppTheme.onSurface
        opacity: area.pressed ? 0.14 : area.containsMouse ? 0.07 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    Row {
        id: row
        anchors.centerIn: parent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPressed: root.pressStarted()
        onReleased: root.pressEnded()
        onCanceled: root.pressEnded()
        onClicked: if (typeof root.tapAction === "function") root.tapAction()
    }
}

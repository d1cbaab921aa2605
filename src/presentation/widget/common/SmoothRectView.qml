import QtQuick
import Vesk

// The smooth-cornered panel used nearly everywhere.
Item {
    id: root

    property real radius: 10
    property real borderWidth: -1          // no border when negative
    property color borderColor: "black"
    property color color: AppTheme.canvas
    property var tapAction: null           // a function; the panel then shows ink feedback
    property bool animateColor: true       // a change of colour fades in
    property real padding: 0
    property real horizontalPadding: padding
    property real verticalPadding: padding
    property real margin: 0
    property real horizontalMargin: margin
    property real verticalMargin: margin
    default property alias content: holder.data
    readonly property Item contentItem: holder

    readonly property Item firstChild: holder.children.length > 0 ? holder.children[0] : null
    implicitWidth: (firstChild ? firstChild.implicitWidth : 0) + 2 * (horizontalPadding + horizontalMargin)
    implicitHeight: (firstChild ? firstChild.implicitHeight : 0) + 2 * (verticalPadding + verticalMargin)

    Item {
        id: panel
        anchors.fill: parent
        anchors.leftMargin: root.horizontalMargin
        anchors.rightMargin: root.horizontalMargin
        anchors.topMargin: root.verticalMargin
        anchors.bottomMargin: root.verticalMargin

        SmoothRectShape {
            anchors.fill: parent
            radius: root.radius
            color: root.color
            Behavior on color { enabled: root.animateColor; ColorAnimation { duration: 200 } }
        }

        SmoothRectShape {
            id: ink
            anchors.fill: parent
            radius: root.radius
            visible: root.tapAction !== null
            color: AppTheme.onSurface
            opacity: tapArea.pressed ? 0.12 : tapArea.containsMouse ? 0.06 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }

        MouseArea {
            id: tapArea
            anchors.fill: parent
            enabled: root.tapAction !== null
            hoverEnabled: enabled
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: if (typeof root.tapAction === "function") root.tapAction()
        }

        Item {
            id: holder
            anchors.fill: parent
            anchors.leftMargin: root.horizontalPadding
            anchors.rightMargin: root.horizontalPadding
            anchors.topMargin: root.verticalPadding
            anchors.bottomMargin: root.verticalPadding
        }

        SmoothRectShape {
            anchors.fill: parent
            visible: root.borderWidth >= 0
            radius: root.radius
            color: "transparent"
            borderWidth: Math.max(0, root.borderWidth)
            borderColor: root.borderColor
        }
    }
}

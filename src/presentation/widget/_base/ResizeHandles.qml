import QtQuick

// A frameless window has no border to resize by: thin edge and corner handles
// hand the drag to the window manager.
Item {
    id: root
    anchors.fill: parent
    property real grip: 5
    property bool active: true
    z: 1000

    component Handle: MouseArea {
        property int edges: 0
        enabled: root.active
        visible: root.active
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPressed: if (root.Window.window) root.Window.window.startSystemResize(edges)
    }

    Handle { edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
        x: 0; y: root.grip; width: root.grip; height: root.height - 2 * root.grip }
    Handle { edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
        x: root.width - root.grip; y: root.grip; width: root.grip; height: root.height - 2 * root.grip }
    Handle { edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
        x: root.grip; y: 0; width: root.width - 2 * root.grip; height: root.grip / 2 }
    Handle { edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
        x: root.grip; y: root.height - root.grip; width: root.width - 2 * root.grip; height: root.grip }
    Handle { edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor
        x: 0; y: 0; width: root.grip * 2; height: root.grip * 2 }
    Handle { edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor
        x: root.width - 2 * root.grip; y: 0; width: root.grip * 2; height: root.grip * 2 }
    Handle { edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor
        x: 0; y: root.height - 2 * root.grip; width: root.grip * 2; height: root.grip * 2 }
    Handle { edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor
        x: root.width - 2 * root.grip; y: root.height - 2 * root.grip; width: root.grip * 2; height: root.grip * 2 }
}

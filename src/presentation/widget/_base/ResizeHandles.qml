import QtQuick

// A frameless window has no border to resize by: thin edge and corner handles
// hand the drag to the window manager. The window buttons at the top right keep
// their pixels up to the window's edges (a press on the close button's corner
// closes), so no handle lies over the area given by buttonsWidth and
// buttonsHeight.
Item {
    id: root
    anchors.fill: parent
    property real grip: 5
    property bool active: true
    property real buttonsWidth: 0
    property real buttonsHeight: 0
    readonly property bool buttonsFree: buttonsWidth > 0 && buttonsHeight > 0
    z: 1000

    component Handle: MouseArea {
        property int edges: 0
        enabled: root.active && visible
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPressed: if (root.Window.window) root.Window.window.startSystemResize(edges)
    }

    Handle { edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor; visible: root.active
        x: 0; y: root.grip; width: root.grip; height: root.height - 2 * root.grip }
    Handle { objectName: "resizeRight"; edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor; visible: root.active
        readonly property real startY: root.buttonsFree ? root.buttonsHeight : root.grip
        x: root.width - root.grip; y: startY; width: root.grip; height: root.height - root.grip - startY }
    Handle { objectName: "resizeTop"; edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor; visible: root.active
        x: root.grip; y: 0; height: root.grip / 2
        width: root.width - 2 * root.grip - (root.buttonsFree ? root.buttonsWidth - root.grip : 0) }
    Handle { edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor; visible: root.active
        x: root.grip; y: root.height - root.grip; width: root.width - 2 * root.grip; height: root.grip }
    Handle { edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor; visible: root.active
        x: 0; y: 0; width: root.grip * 2; height: root.grip * 2 }
    Handle { objectName: "resizeTopRight"; edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor
        visible: root.active && !root.buttonsFree
        x: root.width - 2 * root.grip; y: 0; width: root.grip * 2; height: root.grip * 2 }
    Handle { edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor; visible: root.active
        x: 0; y: root.height - 2 * root.grip; width: root.grip * 2; height: root.grip * 2 }
    Handle { edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor; visible: root.active
        x: root.width - 2 * root.grip; y: root.height - 2 * root.grip; width: root.grip * 2; height: root.grip * 2 }
}

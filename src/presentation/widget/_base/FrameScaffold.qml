import QtQuick
import QtQuick.Window
import Vesk

// The outermost frame of every screen: the title bar over the top of the window
// and the content below it; in full screen the bar shows only under the pointer.
Rectangle {
    id: root

    property color backgroundColor: AppTheme.surface
    default property alias content: body.data
    readonly property alias controller: frame
    readonly property bool desktop: AppWindowState.isDesktopApp

    color: backgroundColor

    FrameController {
        id: frame
        window: root.Window.window
        Component.onCompleted: Qt.callLater(frame.initWindowParams)
    }

    Item {
        id: body
        objectName: "frameBody"
        anchors.fill: parent
        anchors.topMargin: frame.topInset
    }

    Item {
        id: barRegion
        visible: root.desktop
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: bar.height
        opacity: frame.barVisible ? 1 : 0

        HoverHandler {
            onHoveredChanged: {
                console.log(hovered ? "onEnter" : "onExit")
                frame.hover = hovered
            }
        }

        WindowTitleBar {
            id: bar
            objectName: "windowTitleBar"
            anchors.left: parent.left
            anchors.right: parent.right
            maximized: frame.maximized
            fullScreen: frame.fullScreen
            onMinimizeRequested: frame.minimize()
            onMaximizeRequested: frame.toggleMaximize()
            onFullScreenRequested: frame.toggleFullScreen()
            onCloseRequested: frame.close()
        }
    }

    ResizeHandles {
        active: root.desktop && !frame.maximized && !frame.fullScreen
        buttonsWidth: bar.buttonsWidth
        buttonsHeight: bar.height
    }
}

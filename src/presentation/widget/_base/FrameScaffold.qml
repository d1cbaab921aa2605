import QtQuick
import QtQuick.Window
import Vesk

// The outermost frame of every screen: the title bar over the top of the window
// and the content below it; in full screen the bar shows only under the pointer.
Rectangle {
    id: root

    property color backgroundColor: AppTheme.surface
    default property alias content: body.data
    // Where the content stands: the window below the title bar, or all of it in full screen.
    readonly property alias contentArea: body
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
        // Hidden in full screen, the bar takes no pointer, so what lies under its
        // strip can be clicked; only the window's top edge is left to bring it back.
        height: frame.barVisible ? bar.height : 2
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
            enabled: frame.barVisible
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

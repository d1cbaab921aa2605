import QtQuick
import QtQuick.Controls
import Vesk

// The application's own title bar, always left to right; dragging it moves the window.
Rectangle {
    id: root

    property bool maximized: false
    property bool fullScreen: false
    signal closeRequested()
    signal fullScreenRequested()
    signal maximizeRequested()
    signal minimizeRequested()

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    height: 30
    color: AppTheme.surface

    // Drag-to-move area; a double click maximises as window managers do. The window manager is
    // handed the move only once the pointer has gone past the drag distance with the button down:
    // handed it at the press, it takes the pointer and the second click never reaches the window.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point pressedAt
        onPressed: (mouse) => pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: (mouse) => {
            const win = root.Window.window
            if (!pressed || !win || Math.max(Math.abs(mouse.x - pressedAt.x), Math.abs(mouse.y - pressedAt.y))
                    < Qt.styleHints.startDragDistance)
                return
            // The manager has the pointer now and its release never comes here: the press ends, or
            // the next pointer movement would hand over a move again.
            if (win.startSystemMove()) {
                enabled = false
                enabled = true
            }
        }
        onDoubleClicked: root.maximizeRequested()
    }

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        leftPadding: 8
        Image {
            objectName: "titleLogo"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            sourceSize: Qt.size(36, 36)
            fillMode: Image.PreserveAspectFit
            source: AssetUrl.of("assets/images/logo/logo_v1.svg")
            opacity: 0.7
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "V E S K Player"
            font.pixelSize: 10
            font.family: AppTheme.logoFont
            color: AppTheme.onSurface
            opacity: 0.8
        }
    }

    component BarButton: Item {
        id: btn
        property string glyph
        property real glyphSize: 18
        property string tip
        signal activated()
        width: 40
        height: root.height
        Rectangle {
            anchors.fill: parent
            color: btn.objectName === "titleClose" ? "#C42B1C" : AppTheme.onSurface
            opacity: area.containsMouse ? (btn.objectName === "titleClose" ? 0.9 : 0.1) : 0
        }
        VeskIcon {
            anchors.centerIn: parent
            glyph: btn.glyph
            size: btn.glyphSize
            color: AppTheme.onSurface
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: btn.activated()
        }
        ToolTip.visible: area.containsMouse
        ToolTip.delay: 600
        ToolTip.text: tip
    }

    // The window buttons' width at the bar's right (kept free of resize handles).
    readonly property real buttonsWidth: buttons.width

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        BarButton {
            objectName: "titleMinimize"
            glyph: "\ue15b"
            glyphSize: 18
            tip: "Minimize"
            onActivated: root.minimizeRequested()
        }
        BarButton {
            objectName: "titleMaximize"
            glyph: root.maximized ? "\ue3e0" : "\ue3c6"
            glyphSize: 16
            tip: root.maximized ? "UnMaximize" : "Maximize"
            onActivated: root.maximizeRequested()
        }
        BarButton {
            objectName: "titleFullscreen"
            glyph: root.fullScreen ? "\ue5d1" : "\ue5d0"
            glyphSize: 14
            tip: "Fullscreen"
            onActivated: root.fullScreenRequested()
        }
        BarButton {
            objectName: "titleClose"
            glyph: "\ue5cd"
            glyphSize: 18
            tip: "Close"
            onActivated: root.closeRequested()
        }
    }
}

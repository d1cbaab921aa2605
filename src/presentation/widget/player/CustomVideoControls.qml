import QtQuick
import QtQuick.Controls
import Vesk

// The desktop control bar over the video: shows while the pointer moves over
// it, hides 3 s after the last movement with a 150 ms fade, and tells its
// owner each change through visibilityChanged().
Item {
    // Shared helpers of the bar (formatting, ratios, volume steps).
    MaterialDesktopVideoControlsState { id: fmt }
    id: root
    property MpvPlayer player
    property PlayerShortcuts shortcuts
    property bool fullScreen: false
    // Themes: the normal view keeps the wheel and the drag for the page and
    // shows only play/pause, volume and position.
    readonly property bool gesturesEnabled: fullScreen
    readonly property bool fullButtonRow: fullScreen
    property int sideMargin: 80
    readonly property alias controlsState: barState
    signal visibilityChanged(bool visible)
    signal toggleFullScreenRequested()

    function toggleShowingControlsState() { barState.toggleShowingControlsState() }
    property bool followsOwnHover: true
    function pointerEntered() { barState.onEnter() }
    function pointerMoved() { barState.onHover() }
    function pointerLeft() { barState.onExit() }

    focus: true
    Keys.onPressed: (event) => {
        if (root.shortcuts)
            event.accepted = root.shortcuts.handleKey(event.key, event.modifiers, event.nativeScanCode,
                                                      event.isAutoRepeat)
        else
            event.accepted = builtInKeys.handleKey(event.key, event.modifiers, event.nativeScanCode)
    }
    // The bar's own map when its owner gives none.
    ControlBarKeyMap {
        id: builtInKeys
        objectName: "builtInKeys"
        player: root.player
        fullScreen: root.fullScreen
        onToggleFullScreenRequested: root.toggleFullScreenRequested()
    }

    MaterialDesktopVideoControlsState {
        id: barState
        onVisibilityChanged: (v) => root.visibilityChanged(v)
    }

    // Hover is followed by a handler, not by the gesture area below: the area counts
    // as left as soon as the pointer is over any hover-aware item above it (the
    // seek bar, the subtitle lines), which would hide the bar under the pointer.
    // An owner whose own buttons lie over the bar's area follows the pointer
    // itself (followsOwnHover false) and calls the pointer functions.
    ControlBarPointer {
        id: hover
        enabled: root.followsOwnHover
        onEntered: barState.onEnter()
        onMoved: barState.onHover()
        onLeft: barState.onExit()
    }

    // The wheel over the picture, in full screen. Clicks are never taken here:
    // they belong to the picture (play and pause, full screen).
    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            if (!root.gesturesEnabled || !root.player) {
                wheel.accepted = false
                return
            }
            const volume = fmt.wheelVolume(root.player.volume, wheel.angleDelta.y)
            if (volume !== root.player.volume)
                root.player.setVolume(volume)
        }
    }
    // In full screen a vertical drag over the picture sets the volume, 5 a step.
    DragHandler {
        id: volumeDrag
        objectName: "volumeDrag"
        target: null
        enabled: root.gesturesEnabled && root.player !== null
        xAxis.enabled: false
        property real lastY: 0
        onActiveChanged: lastY = centroid.position.y
        onCentroidChanged: {
            if (!active || !root.player || centroid.position.y === lastY)
                return
            root.player.setVolume(fmt.stepVolume(root.player.volume, centroid.position.y > lastY ? -5 : 5))
            lastY = centroid.position.y
        }
    }

    Item {
        id: bar
        anchors.fill: parent
        opacity: barState.visible ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
        }
        onOpacityChanged: if (opacity === 0) barState.onFadeFinished()

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: "#61000000" }
            }
        }

        Loader {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            active: barState.mount
            sourceComponent: Column {
                MaterialDesktopSeekBar {
                    objectName: "seekBar"
                    anchors { left: parent.left; right: parent.right; leftMargin: root.sideMargin; rightMargin: root.sideMargin }
                    // Moved down onto the button row's empty top, so the English line
                    // raised over the bar stands clear above the track.
                    transform: Translate { y: 16 }
                    player: root.player
                    onSeekStart: barState.onSeekStart()
                    onSeekEnd: barState.onSeekEnd()
                }
                Row {
                    height: 56
                    anchors { left: parent.left; leftMargin: root.sideMargin }
                    MaterialDesktopSkipPreviousButton { player: root.player; visible: root.fullButtonRow && player && player.playlistCount >= 2 }
                    MaterialDesktopPlayOrPauseButton { objectName: "playPauseButton"; player: root.player; anchors.verticalCenter: parent.verticalCenter }
                    MaterialDesktopSkipNextButton { player: root.player; visible: root.fullButtonRow && player && player.playlistCount >= 2 }
                    MaterialDesktopVolumeButton { objectName: "volumeButton"; player: root.player; anchors.verticalCenter: parent.verticalCenter }
                    MaterialDesktopPositionIndicator { player: root.player; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
        MaterialDesktopFullscreenButton {
            visible: root.fullButtonRow && barState.mount
            anchors { right: parent.right; bottom: parent.bottom; rightMargin: root.sideMargin; bottomMargin: 4 }
            fullScreen: root.fullScreen
            onToggleFullScreen: root.toggleFullScreenRequested()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: root.player !== null && root.player.buffering
        opacity: running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}

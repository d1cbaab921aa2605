import QtQuick
import Vesk

// The seek bar: hover fill, buffer fill, played part and a red thumb.
Item {
    // Shared helpers of the bar (formatting, ratios, volume steps).
    MaterialDesktopVideoControlsState { id: fmt }
    id: root
    property MpvPlayer player
    signal seekStart()
    signal seekEnd()

    property bool hover: false
    property bool seeking: false
    property real pointerFraction: 0
    readonly property real shownRatio: seeking ? pointerFraction
        : fmt.ratio(player ? (player.completed ? 0 : player.position) : 0,
                                                   player ? player.duration : 0)
    readonly property real bufferRatio: fmt.ratio(player ? player.buffer : 0,
                                                                                 player ? player.duration : 0)
    implicitHeight: 36

    Item {
        id: track
        objectName: "seekTrack"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: root.hover ? 5.6 : 3.2
        Behavior on height { NumberAnimation { duration: 150 } }
        Rectangle { anchors.fill: parent; color: "#3DFFFFFF" }
        Rectangle { width: parent.width * root.pointerFraction; height: parent.height; color: "#3DFFFFFF" }
        Rectangle { width: parent.width * root.bufferRatio; height: parent.height; color: "#3DFFFFFF" }
        Rectangle { width: parent.width * root.shownRatio; height: parent.height; color: "#FFFF0000" }
    }
    Rectangle {
        id: thumb
        property real size: root.hover || root.seeking ? 12 : 0
        Behavior on size { NumberAnimation { duration: 150 } }
        width: size; height: size; radius: size / 2
        color: "#FFFF0000"
        anchors.verticalCenter: parent.verticalCenter
        x: (root.width - 6) * root.shownRatio - size / 2 + 3
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: { root.hover = true; root.pointerFraction = fmt.fraction(mouseX, width) }
        onPositionChanged: { root.hover = true; root.pointerFraction = fmt.fraction(mouseX, width) }
        onExited: { root.hover = false; if (!root.seeking) root.pointerFraction = 0 }
        onPressed: { root.seekStart(); root.seeking = true }
        onReleased: {
            root.pointerFraction = fmt.fraction(mouseX, width)
            root.seekEnd()
            root.seeking = false
            if (root.player)
                root.player.seekTo(Math.round(root.player.duration * root.pointerFraction))
            if (!containsMouse) { root.hover = false; root.pointerFraction = 0 }
        }
    }
}

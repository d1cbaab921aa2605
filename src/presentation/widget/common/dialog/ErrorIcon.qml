import QtQuick
import Vesk

// After 500 ms the red ring draws itself, then the cross grows.
Item {
    id: root
    property real size: 50
    property real progress: 100
    property real iconSize: 18.75
    width: size
    height: size

    Timer { id: forwardTimer; interval: 500; running: true; onTriggered: circleAnimation.start() }
    NumberAnimation {
        id: circleAnimation
        target: root; property: "progress"; from: 100; to: 0; duration: 100
        onFinished: iconAnimation.start()
    }
    NumberAnimation { id: iconAnimation; target: root; property: "iconSize"; from: 18.75; to: 37.5; duration: 100 }

    VeskIcon { anchors.centerIn: parent; glyph: "\ue5cd"; size: root.iconSize; color: "#FFF27474" }
    CirclePaint {
        anchors.fill: parent
        progress: root.progress
        strokeWidth: 6
        arcColor: "#FFF27474"
        ringColor: "#00F27474"
    }
}

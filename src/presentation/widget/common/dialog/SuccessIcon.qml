import QtQuick
import Vesk

// Ring unwinds from a full green circle, then the check grows and turns solid.
Item {
    id: root
    property real size: 50
    property real progress: 0
    property real iconSize: 20
    property bool markDone: false
    width: size
    height: size

    Timer { id: forwardTimer; interval: 500; running: true; onTriggered: circleAnimation.start() }
    NumberAnimation {
        id: circleAnimation
        target: root; property: "progress"; from: 0; to: 100; duration: 300
        onFinished: iconAnimation.start()
    }
    NumberAnimation {
        id: iconAnimation
        target: root; property: "iconSize"; from: 20; to: 30; duration: 100
        onFinished: root.markDone = true
    }

    VeskIcon {
        anchors.centerIn: parent
        glyph: "\ue5ca"
        size: root.iconSize
        color: root.markDone ? "#FFA5DC86" : "#4CA5DC86"
    }
    CirclePaint {
        anchors.fill: parent
        progress: root.progress
        strokeWidth: 3
        arcColor: "#FFA5DC86"
        ringColor: "#4CA5DC86"
    }
}

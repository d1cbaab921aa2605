import QtQuick
import Vesk

Item {
    id: root
    property real size: 50
    property real value: 0
    width: size
    height: size

    NumberAnimation on value { from: 0; to: 1; duration: 1000; running: true }

    InfoShape { anchors.fill: parent; opacity: root.value }
    CirclePaint {
        anchors.fill: parent
        progress: root.value * 100
        strokeWidth: 3
        arcColor: "#009DE0F6"
        ringColor: "#CC9DE0F6"
    }
}

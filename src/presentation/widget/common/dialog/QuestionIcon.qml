import QtQuick
import Vesk

Item {
    id: root
    property real size: 50
    property real value: 0
    readonly property int alpha: Math.floor(value * 255)
    width: size
    height: size

    NumberAnimation on value { from: 0; to: 1; duration: 800; running: true }

    QuestionShape { anchors.fill: parent; color: Qt.rgba(0x87 / 255, 0xAD / 255, 0xBD / 255, root.alpha / 255) }
    CirclePaint { anchors.fill: parent; progress: 100; strokeWidth: 3; arcColor: "#0087ADBD"; ringColor: "#7F87ADBD" }
}

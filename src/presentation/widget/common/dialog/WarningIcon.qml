import QtQuick
import Vesk

Item {
    id: root
    property real size: 50
    property real markScale: 2
    width: size
    height: size

    NumberAnimation on markScale { from: 2; to: 1; duration: 800; running: true }

    WarningShape { anchors.fill: parent; scale: root.markScale }
    CirclePaint { anchors.fill: parent; progress: 100; strokeWidth: 3; arcColor: "#0087ADBD"; ringColor: "#CCFACEA8" }
}

import QtQuick
import Vesk

// minus / value / plus; holding a button repeats its action every 200 ms.
Item {
    id: root
    property string value: ""
    property var increaseAction: null
    property var decreaseAction: null

    implicitWidth: panel.implicitWidth
    implicitHeight: panel.implicitHeight

    component RepeatButton: SmoothRectButton {
        id: btn
        property var action: null
        property string glyph: ""
        property bool repeated: false
        radius: 10
        width: 36
        height: 36
        color: "transparent"
        VeskIcon { glyph: btn.glyph; size: 16; color: AppTheme.onSecondaryContainer }
        onPressStarted: { repeated = false; repeat.restart() }
        onPressEnded: repeat.stop()
        // A tap runs the action once; a hold has already run it on each repeat.
        tapAction: function() { if (!repeated && typeof action === "function") action() }
        Timer {
            id: repeat
            interval: 200
            repeat: true
            onTriggered: { btn.repeated = true; if (typeof btn.action === "function") btn.action() }
        }
    }

    SmoothRectView {
        id: panel
        anchors.left: parent.left
        anchors.top: parent.top
        radius: 10
        color: AppTheme.secondaryContainer
        Row {
            RepeatButton { objectName: "counterMinus"; glyph: "\ue15b"; action: root.decreaseAction }
            Text {
                objectName: "counterValue"
                width: Math.max(28, implicitWidth + 8)
                height: 36
                text: root.value
                color: AppTheme.onSecondaryContainer
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 14
            }
            RepeatButton { objectName: "counterPlus"; glyph: "\ue145"; action: root.increaseAction }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Vesk

// Body of the subtitle-delay dialog: the delay in seconds with a step of 0.5 s.
Column {
    id: root
    property int delay: 0
    property string label: "Subtitle delay"
    signal delayChange(bool increase)
    readonly property alias delayText: state.delayText

    VideoConfigState {
        id: state
        Component.onCompleted: delay = root.delay
        onDelayChange: (up) => root.delayChange(up)
    }

    Item { width: 1; height: 40 }
    Row {
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: palette.text
        }
        // Holding a button repeats the step every 200 ms.
        CounterButton {
            objectName: "counter"
            anchors.verticalCenter: parent.verticalCenter
            value: state.delayText
            increaseAction: function() { state.increase() }
            decreaseAction: function() { state.decrease() }
        }
    }
}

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
        Row {
            anchors.verticalCenter: parent.verticalCenter
            Button { objectName: "decrease"; text: "\u2212"; focusPolicy: Qt.NoFocus; onClicked: state.decrease() }
            Text {
                objectName: "value"
                anchors.verticalCenter: parent.verticalCenter
                width: 64
                horizontalAlignment: Text.AlignHCenter
                text: state.delayText
                color: palette.text
            }
            Button { objectName: "increase"; text: "+"; focusPolicy: Qt.NoFocus; onClicked: state.increase() }
        }
    }
}

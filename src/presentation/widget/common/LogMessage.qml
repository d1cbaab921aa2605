import QtQuick
import Vesk

// Flashes a short outlined message; a new trigger shows it again for 2 s.
Item {
    id: root
    property string message: ""
    property real trigger: 0

    property bool _visible: true
    property real _lastTrigger: 0

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    function setTimer() {
        hideTimer.restart()
    }

    function _takeTrigger() {
        if (trigger !== _lastTrigger) {
            _visible = true
            setTimer()
            _lastTrigger = trigger
        }
    }

    onTriggerChanged: _takeTrigger()
    // A message created with its trigger already set is counted from its creation.
    Component.onCompleted: _takeTrigger()

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: root._visible = false
    }

    OutlineText {
        id: label
        anchors.centerIn: parent
        text: root._visible ? root.message : ""
        fontSize: 24
        fontWeight: 700
        fillColor: "#FFC107"
        strokeColor: "#61000000"
        strokeWidth: 4
    }
}

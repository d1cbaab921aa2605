import QtQuick
import Vesk

// A word that carries a tip: drawn with a bar in its kind's colour, opens the tip when tapped.
Rectangle {
    id: root
    property var tip
    property string wordText
    property bool selected: false
    function openTip() { popup.open() }

    implicitWidth: label.implicitWidth + 4
    implicitHeight: label.implicitHeight + 6
    color: selected ? "#FFD740" : "transparent"
    radius: 3

    Text {
        id: label
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.wordText.trim()
        textFormat: Text.PlainText
        font.pixelSize: 24
        color: root.selected ? "#111827" : "#F9FAFB"
    }
    Rectangle {
        anchors.top: label.bottom
        anchors.horizontalCenter: label.horizontalCenter
        width: label.implicitWidth
        height: 4
        color: WordTipStyle.color(root.tip ? root.tip.tt : 0)
    }
    WordTipToolTip {
        id: popup
        anchor: root
        tip: root.tip
        direction: "up"
    }
}

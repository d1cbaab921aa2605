import QtQuick
import Vesk

// A piece of text followed by a small speaker button that reads it aloud. Each
// text gets its own view model from the container.
ScreenState {
    id: root
    viewModelType: "TtsTextViewModel"
    property string text: ""
    property int textDirection: Qt.LeftToRight
    property color color: "#F9FAFB"
    property real fontSize: 15

    implicitWidth: label.implicitWidth + speaker.width + 6
    implicitHeight: Math.max(30, label.implicitHeight)

    // The stored voice is selected after the first frame.
    Component.onCompleted: Qt.callLater(() => { if (root.viewModel) root.viewModel.init() })

    Text {
        id: label
        anchors.left: parent.left
        anchors.right: speaker.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignJustify
        LayoutMirroring.enabled: root.textDirection === Qt.RightToLeft
        color: root.color
        font.pixelSize: root.fontSize
    }
    Rectangle {
        id: speaker
        objectName: "speakerButton"
        width: 24
        height: 24
        radius: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        color: mouse.containsMouse ? "#33FFFFFF" : "transparent"
        Canvas {
            anchors.fill: parent
            onPaint: {
                const c = getContext("2d")
                c.reset()
                c.fillStyle = root.color
                c.beginPath()
                c.moveTo(5, 9); c.lineTo(9, 9); c.lineTo(14, 5); c.lineTo(14, 19); c.lineTo(9, 15); c.lineTo(5, 15)
                c.closePath(); c.fill()
                c.strokeStyle = root.color
                c.lineWidth = 1.5
                c.beginPath(); c.arc(14, 12, 5, -Math.PI / 3, Math.PI / 3); c.stroke()
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: if (root.viewModel) root.viewModel.textToSpeech(root.text)
        }
    }
}

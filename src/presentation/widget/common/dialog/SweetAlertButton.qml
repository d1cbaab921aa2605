import QtQuick
import Vesk

// The label in a deeper shade of the button's colour (deep enough to read on white) on the
// same colour at 20%.
SmoothRectView {
    id: root
    property color buttonColor: "#7367F0"
    property string label
    radius: 10
    color: Qt.rgba(buttonColor.r, buttonColor.g, buttonColor.b, 0.2)
    horizontalPadding: 18
    verticalPadding: 10
    Text {
        text: root.label
        color: Qt.darker(Qt.rgba(root.buttonColor.r, root.buttonColor.g, root.buttonColor.b, 1), 1.5)
        font.pixelSize: 15
        font.bold: true
    }
}

import QtQuick
import Vesk

// Example sentences with their translations in a light blue box.
Rectangle {
    id: root
    property var examples: []
    property real margin: 0

    implicitHeight: column.implicitHeight + 16
    color: "#1A3B5C"
    radius: 6

    Column {
        id: column
        x: 8 + root.margin
        y: 8
        width: root.width - 16 - 2 * root.margin
        spacing: 4

        Text { objectName: "exampleHeading"; text: Strings.example; color: "#9E9E9E"; font.pixelSize: 13 }
        Repeater {
            model: root.examples
            Column {
                required property var modelData
                required property int index
                width: column.width
                spacing: 2
                Rectangle { visible: index > 0; width: parent.width; height: 1; color: "#44FFFFFF" }
                TtsTextWidget { width: parent.width; text: modelData.t }
                Text {
                    width: parent.width
                    text: modelData.tt
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#E0E0E0"
                    horizontalAlignment: Text.AlignRight
                    LayoutMirroring.enabled: true
                }
            }
        }
    }
}

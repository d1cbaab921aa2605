import QtQuick
import QtQuick.Controls
import Vesk

// The full entry from the server: a green header with the word and its two
// save buttons, and the entry's pages below.
Column {
    id: root
    property var entry
    signal addToLeitner(var entry)
    signal saveToCategory(var entry)


    Rectangle {
        width: parent.width
        height: 40
        color: "#2E7D32"
        radius: 8
        Row {
            anchors.fill: parent
            anchors.leftMargin: 10
            spacing: 8
            layoutDirection: Qt.LeftToRight
            VeskIcon { glyph: "\uea19"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Vocabulary"; font.bold: true; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: root.entry ? root.entry.t : ""
                textFormat: Text.PlainText
                font.bold: true
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            ToolButton {
                objectName: "entrySaveToCategoryButton"
                contentItem: VeskIcon { glyph: "\ue03b"; size: 20; color: "white" }
                onClicked: root.saveToCategory(root.entry)
            }
            ToolButton {
                objectName: "entryAddToLeitnerButton"
                contentItem: VeskIcon { glyph: "\ue168"; size: 20; color: "white" }
                onClicked: root.addToLeitner(root.entry)
            }
        }
    }
    Rectangle {
        width: parent.width
        implicitHeight: pages.implicitHeight
        height: implicitHeight
        color: "#121212"
        WordTipEntryWidget {
            id: pages
            width: parent.width
            entry: root.entry
        }
    }
}

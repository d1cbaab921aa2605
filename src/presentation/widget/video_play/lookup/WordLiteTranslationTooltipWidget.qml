import QtQuick
import Vesk

// The entries popup's content: a green header with the selection, and the
// entries as pages below it.
Column {
    id: root
    property string selectedText: ""
    property var entries: []
    property var linesOf: entry => []
    // A number, not an int: a QML int would cut the ids past 2^31.
    signal details(double entryId)
    signal addToLeitner(var entry)
    signal saveToCategory(var entry)


    Rectangle {
        id: header
        width: parent.width
        height: 36
        color: "#2E7D32"
        radius: 8
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            spacing: 8
            layoutDirection: Qt.LeftToRight
            VeskIcon { glyph: "\uea19"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Vocabulary"; font.bold: true; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: root.selectedText
                textFormat: Text.PlainText
                font.bold: true
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    WordLiteTranslationWidget {
        id: body
        width: parent.width
        entries: root.entries
        linesOf: root.linesOf
        onDetails: id => root.details(id)
        onAddToLeitner: entry => root.addToLeitner(entry)
        onSaveToCategory: entry => root.saveToCategory(entry)
    }
}

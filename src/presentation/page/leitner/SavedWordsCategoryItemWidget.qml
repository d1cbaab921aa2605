import QtQuick
import QtQuick.Controls
import Vesk

// One category card: its name and word count, a delete button at the top
// right, and the words button; a tap anywhere opens the category's review.
Rectangle {
    id: root
    property var category: ({})
    signal open()
    signal remove()

    objectName: "category_" + category.key
    width: 200; height: 200
    radius: 12
    color: AppTheme.panel
    DashedBorder { anchors.fill: parent; radius: root.radius }

    TapHandler { onTapped: root.open() }

    VeskIcon { anchors.left: parent.left; anchors.top: parent.top; anchors.margins: 12; glyph: "\ue2c7"; size: 28; color: AppTheme.onSurface }
    RoundButton {
        objectName: "deleteCategoryButton"
        anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 6
        width: 30; height: 30
        background: Rectangle { radius: 15; color: "#E91E63" }
        contentItem: VeskIcon { glyph: "\ue872"; size: 16; color: "white" }
        onClicked: root.remove()
    }
    Column {
        anchors.left: parent.left; anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 12
        spacing: 8
        Text {
            objectName: "categoryName"
            text: root.category.name
            textFormat: Text.PlainText
            color: AppTheme.onSurface; font.pixelSize: 15; font.bold: true
            elide: Text.ElideRight; width: parent.width
        }
        Row {
            width: parent.width
            spacing: 6
            VeskIcon { glyph: "\ue8f4"; size: 18; color: "#4CAF50" }
            Text {
                objectName: "wordCount"
                // Within the card: a long label wraps, the number stays in view.
                width: parent.width - 24
                wrapMode: Text.Wrap
                text: Strings.box_word_count + " : \t " + root.category.wordCount
                color: AppTheme.onSurface; font.pixelSize: 12
            }
        }
    }
    Button {
        objectName: "wordsButton"
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.margins: 12
        text: Strings.words
        onClicked: root.open()
    }
}

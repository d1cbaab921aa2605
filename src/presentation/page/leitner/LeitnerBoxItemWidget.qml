import QtQuick
import QtQuick.Controls
import Vesk

// One box card: its word count and due count, and the review button when it is
// the highest box with due words. A tap anywhere opens the box's review.
Rectangle {
    id: root
    property var card: ({})
    signal open()

    objectName: "leitnerBox_" + card.step
    width: 200; height: 200
    radius: 12
    color: AppTheme.panel
    DashedBorder { anchors.fill: parent; radius: root.radius }

    TapHandler { onTapped: root.open() }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Text {
            objectName: "boxTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.card.step === 6 ? Strings.learned_words : Strings.box + " " + root.card.step
            color: AppTheme.onSurface
            font.pixelSize: 16; font.bold: true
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
                text: Strings.box_word_count + " : \t " + root.card.wordCount
                color: AppTheme.onSurface; font.pixelSize: 12
            }
        }
        Row {
            width: parent.width
            spacing: 6
            VeskIcon { glyph: "\ue192"; size: 18; color: "#FF9800" }
            Text {
                objectName: "dueCount"
                // Within the card: a long label wraps, the number stays in view.
                width: parent.width - 24
                wrapMode: Text.Wrap
                text: Strings.box_require_review_word_count + " : \t " + root.card.dueCount
                color: AppTheme.onSurface; font.pixelSize: 12
            }
        }
    }
    Button {
        objectName: "reviewButton"
        visible: root.card.canReview === true
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.margins: 12
        text: Strings.review_words
        palette.button: "#880E4F"
        palette.buttonText: "white"
        onClicked: root.open()
    }
}

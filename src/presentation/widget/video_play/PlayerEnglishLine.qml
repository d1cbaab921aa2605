import QtQuick
import Vesk

// The English line of both players: the current sentence as words to select,
// with its look-up (strip and popups) above it. While no sentence is current
// (the empty sentence: between cues, before the first, after the last, a film
// without a subtitle) nothing is drawn.
Item {
    id: root
    // The current sentence (a VeskSentence); undefined before the record exists.
    property var sentence
    property var tips: []
    // A finished selection: the words each followed by one space.
    signal selected(string text)
    readonly property alias line: englishLine
    readonly property alias lookup: englishLookup
    readonly property bool hasSentence: sentence !== undefined && sentence !== null && !sentence.isEmptySentence
    // The overlay keeps the line still while its popups are open.
    readonly property bool holdsPlace: englishLookup.liteTooltip.visible || englishLookup.entryTooltip.visible

    implicitHeight: englishLine.implicitHeight
    // What the line and its strip above it cover, from the line's bottom up.
    readonly property real occupiedHeight: hasSentence ? englishLine.height + englishLookup.height : 0

    SubtitleWidget {
        id: englishLine
        objectName: "englishLine"
        visible: root.hasSentence
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        maxWidth: parent.width
        text: root.hasSentence ? root.sentence.text : ""
        tips: root.tips
        onSelect: text => {
            root.selected(text)
            englishLookup.select(text)
        }
    }
    // The look-up of the selection: its strip and popups above the line.
    PlayerEnglishSubtitleWidget {
        id: englishLookup
        objectName: "englishLookup"
        showLine: false
        maxWidth: parent.width
        anchors.bottom: englishLine.top
        anchors.horizontalCenter: englishLine.horizontalCenter
        Binding on sentence {
            when: root.sentence !== undefined && root.sentence !== null
            value: root.sentence
        }
    }
}

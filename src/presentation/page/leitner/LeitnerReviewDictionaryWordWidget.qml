import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vesk

// The review card: the entry's word and forms, its definitions blurred until
// the learner asks to see them, and in a box review the two answer buttons.
// Without an entry (its load failed) the card shows the word's own title with
// the error and a retry, and its buttons still answer that word.
Column {
    id: root
    property var entry: null
    property var word: null
    property bool definitionsShown: false
    signal answer(bool known)
    signal retry()

    objectName: "reviewCard"
    width: Math.min(550, parent ? parent.width : 550)
    spacing: 10

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(500, root.width)
        height: 44
        radius: 10
        color: AppTheme.panel
        Text {
            objectName: "reviewCardTitle"
            anchors.centerIn: parent
            text: root.entry ? root.entry.t : (root.word ? root.word.entryTitle : "")
            textFormat: Text.PlainText
            color: "#4CAF50"
            font.pixelSize: 16
        }
    }

    // A centred wrap, each row of chips centred on the card.
    CentredFlow {
        objectName: "reviewCardForms"
        visible: !!root.entry && !!root.entry.st && root.entry.st.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(500, root.width)
        height: implicitHeight
        mirrored: LayoutMirroring.enabled
        spacing: 6
        Repeater {
            model: root.entry && root.entry.st ? root.entry.st : []
            Rectangle {
                required property var modelData
                width: formText.implicitWidth + 14
                height: 24
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.1)
                Text {
                    id: formText
                    anchors.centerIn: parent
                    text: modelData.t
                    textFormat: Text.PlainText
                    color: "white"
                    // Half-transparent, yet readable on the card.
                    opacity: 0.6
                    font.pixelSize: 12
                    font.weight: Font.Normal
                }
            }
        }
    }
    Item { width: 1; height: 10; visible: !!root.entry && !!root.entry.st && root.entry.st.length > 0 }

    // The entry's load failed: this word's title stays above, with the error and a retry.
    Column {
        objectName: "reviewCardError"
        visible: !root.entry
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.error
            color: "#E91E63"
        }
        Button {
            objectName: "reviewCardRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.try_again
            onClicked: root.retry()
        }
    }

    Rectangle {
        id: definitionsPanel
        objectName: "definitionsPanel"
        visible: !!root.entry
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(500, root.width)
        height: Math.max(300, definitions.implicitHeight)
        radius: 10
        color: AppTheme.panel
        clip: true
        WordTipEntryWidget {
            id: definitions
            objectName: "reviewDefinitions"
            width: parent.width
            pageHeight: 400
            entry: root.entry
        }
        // The top 420 stays blurred until the definitions are asked for.
        Item {
            objectName: "definitionsCover"
            visible: !root.definitionsShown
            width: parent.width
            height: Math.min(420, parent.height)
            // Blurred at half the size and drawn back at full: the same blur, at a quarter of the
            // pixels and half the samples each, so a software renderer no longer holds the card's
            // first frame (and the window behind it) over the blur.
            ShaderEffectSource {
                id: coverSource
                sourceItem: definitions
                sourceRect: Qt.rect(0, 0, parent.width, parent.height)
                textureSize: Qt.size(halfCover.width, halfCover.height)
                width: halfCover.width
                height: halfCover.height
                visible: false
            }
            Item {
                id: halfCover
                width: Math.ceil(parent.width / 2)
                height: Math.ceil(parent.height / 2)
                scale: 2
                transformOrigin: Item.TopLeft
                layer.enabled: true
                layer.smooth: true
                GaussianBlur {
                    objectName: "definitionsBlur"
                    anchors.fill: parent
                    source: coverSource
                    deviation: 4
                    radius: 8
                    samples: 17
                }
            }
            MouseArea { anchors.fill: parent }
            Button {
                objectName: "viewDefinitionButton"
                anchors.centerIn: parent
                text: Strings.view_word_definition
                palette.button: "#283593"
                palette.buttonText: "white"
                onClicked: root.definitionsShown = true
            }
        }
    }

    Row {
        objectName: "answerButtons"
        visible: !!root.word
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 40
        Button {
            objectName: "knownButton"
            text: Strings.leitner_i_know
            icon.color: "#4CAF50"
            contentItem: Row {
                spacing: 6
                VeskIcon { glyph: "\ue86c"; size: 20; color: "#81C784"; anchors.verticalCenter: parent.verticalCenter }
                Text { text: Strings.leitner_i_know; color: AppTheme.onSurface; anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: root.answer(true)
        }
        Button {
            objectName: "notKnownButton"
            contentItem: Row {
                spacing: 6
                VeskIcon { glyph: "\ue5c9"; size: 20; color: "#F48FB1"; anchors.verticalCenter: parent.verticalCenter }
                Text { text: Strings.leitner_i_n_know; color: AppTheme.onSurface; anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: root.answer(false)
        }
    }
}

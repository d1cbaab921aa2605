import QtQuick
import Vesk

// One English sentence as separate words; press and drag over them to select.
Rectangle {
    id: root
    property string text: ""
    property var tips: []
    property real maxWidth: 1000
    signal select(string text)

    readonly property alias line: words

    implicitWidth: Math.max(200, column.implicitWidth + 16)
    implicitHeight: column.implicitHeight + 8
    color: Qt.rgba(0x11 / 255, 0x18 / 255, 0x27 / 255, 0.85)
    // An English sentence reads left to right also when the interface is Persian.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    SubtitleLine {
        id: words
        text: root.text
        tips: root.tips
        onSelected: text => root.select(text)
        onTipTapped: index => {
            const item = root.wordItem(index)
            if (item && item.openTip)
                item.openTip()
        }
    }

    function wordItem(index) {
        for (let l = 0; l < lineRepeater.count; ++l) {
            const flow = lineRepeater.itemAt(l)
            for (let w = 0; w < flow.children.length; ++w) {
                const child = flow.children[w]
                if (child.wordIndex === index)
                    return child
            }
        }
        return null
    }

    // The word box under a point of the whole box, or -1.
    function wordIndexAt(x, y) {
        for (let l = 0; l < lineRepeater.count; ++l) {
            const flow = lineRepeater.itemAt(l)
            const p = root.mapToItem(flow, x, y)
            const child = flow.childAt(p.x, p.y)
            if (child && child.wordIndex !== undefined)
                return child.wordIndex
        }
        return -1
    }

    Column {
        id: column
        anchors.centerIn: parent

        Repeater {
            id: lineRepeater
            model: words.lines

            Flow {
                required property var modelData
                readonly property real contentWidth: {
                    let w = 0
                    for (let i = 0; i < wordRepeater.count; ++i)
                        w += wordRepeater.itemAt(i) ? wordRepeater.itemAt(i).implicitWidth + spacing : 0
                    return Math.max(0, w - spacing)
                }
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(contentWidth, root.maxWidth - 16)
                spacing: 6
                layoutDirection: Qt.LeftToRight

                Repeater {
                    id: wordRepeater
                    model: modelData

                    Loader {
                        id: wordBox
                        required property var modelData
                        readonly property int wordIndex: modelData.index
                        readonly property string wordText: modelData.text
                        readonly property bool wordSelected: words.selectedWords[wordIndex] === true
                        function openTip() { if (item && item.openTip) item.openTip() }
                        sourceComponent: modelData.tip ? tipWord : plainWord

                        Component {
                            id: plainWord
                            Rectangle {
                                implicitWidth: label.implicitWidth + 4
                                implicitHeight: label.implicitHeight
                                color: wordBox.wordSelected ? "#FFD740" : "transparent"
                                radius: 3
                                Text {
                                    id: label
                                    anchors.centerIn: parent
                                    text: modelData.text
                                    textFormat: Text.PlainText
                                    font.pixelSize: 22
                                    color: wordBox.wordSelected ? "#111827" : "#F9FAFB"
                                }
                            }
                        }
                        Component {
                            id: tipWord
                            SubtitleWordTipWidget {
                                tip: modelData.tip
                                wordText: modelData.text
                                selected: wordBox.wordSelected
                            }
                        }
                    }
                }
            }
        }
    }

    // Raw press, move and release over the whole box: a click is a press and a release.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: false
        onPressed: mouse => words.touch(root.wordIndexAt(mouse.x, mouse.y))
        onPositionChanged: mouse => words.touch(root.wordIndexAt(mouse.x, mouse.y))
        onReleased: words.release()
        onCanceled: words.cancel()
    }
}

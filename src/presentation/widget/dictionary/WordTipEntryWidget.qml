import QtQuick
import QtQuick.Controls
import Vesk

// A dictionary entry's definitions as swipeable pages with a dot indicator.
Flickable {
    id: root
    property var entry
    property real pageHeight: 240
    readonly property var pages: entry ? DictionaryEntryPages.pages(entry) : []

    implicitWidth: 420
    implicitHeight: Math.min(content.implicitHeight, 420)
    contentHeight: content.implicitHeight
    clip: true

    Column {
        id: content
        width: root.width
        spacing: 6

        SwipeView {
            id: view
            width: parent.width
            height: root.pageHeight
            clip: true
            Repeater {
                model: root.pages
                Flickable {
                    required property var modelData
                    // Sized here too: a page added while the view was being laid out (a review's
                    // next card) was left 0 by 0 by the view, and nothing of it was drawn.
                    width: view.width
                    height: view.height
                    contentHeight: page.implicitHeight
                    clip: true
                    Rectangle {
                        width: parent.width
                        height: page.implicitHeight
                        color: "#1E1E1E"
                        Column {
                            id: page
                            width: parent.width
                            spacing: 6
                            Text {
                                width: parent.width
                                text: modelData.heading
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                LayoutMirroring.enabled: true
                                color: "#F9FAFB"
                            }
                            DictionaryEntryExampleWidget {
                                visible: modelData.examples.length > 0
                                width: parent.width
                                examples: modelData.examples
                            }
                            Repeater {
                                model: modelData.prepositions
                                Rectangle {
                                    required property var modelData
                                    width: page.width
                                    implicitHeight: prep.implicitHeight + 8
                                    color: "#262626"
                                    Rectangle { width: 3; height: parent.height; color: "#FF9800" }
                                    Column {
                                        id: prep
                                        x: 8; y: 4
                                        width: parent.width - 12
                                        Row {
                                            width: parent.width
                                            TtsTextWidget { width: parent.width / 2; text: modelData.t }
                                            Text {
                                                width: parent.width / 2
                                                text: modelData.tt
                                                textFormat: Text.PlainText
                                                horizontalAlignment: Text.AlignRight
                                                color: "#E0E0E0"
                                            }
                                        }
                                        DictionaryEntryExampleWidget {
                                            visible: !!modelData.e && modelData.e.length > 0
                                            width: parent.width
                                            examples: modelData.e || []
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        PageIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            count: view.count
            currentIndex: view.currentIndex
            delegate: Rectangle {
                required property int index
                width: index === view.currentIndex ? 16 : 8
                height: 8
                radius: 4
                color: index === view.currentIndex ? "#D0BCFF" : "#66FFFFFF"
            }
        }
    }
}

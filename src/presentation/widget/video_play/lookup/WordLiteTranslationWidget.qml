import QtQuick
import QtQuick.Controls
import Vesk

// One page per entry, in the order found, with expanding dots below.
Rectangle {
    id: root
    property var entries: []
    property var linesOf: entry => []
    // A number, not an int: a QML int would cut the ids past 2^31.
    signal details(double entryId)
    signal addToLeitner(var entry)
    signal saveToCategory(var entry)

    implicitHeight: 300
    color: "#121212"

    SwipeView {
        id: pages
        objectName: "entryPages"
        anchors.fill: parent
        anchors.bottomMargin: 20
        clip: true
        Repeater {
            model: root.entries
            Item {
                id: page
                required property var modelData
                // The pink bar: anywhere but its buttons opens the details.
                Rectangle {
                    id: bar
                    objectName: "detailsBar"
                    width: parent.width
                    height: 40
                    color: "#F48FB1"
                    MouseArea { anchors.fill: parent; onClicked: root.details(page.modelData.i) }
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 4
                        anchors.rightMargin: 8
                        layoutDirection: Qt.LeftToRight
                        ToolButton {
                            objectName: "saveToCategoryButton"
                            width: 36; height: 40
                            contentItem: VeskIcon { glyph: "\ue03b"; size: 20; color: "#4A148C" }
                            onClicked: root.saveToCategory(page.modelData)
                        }
                        ToolButton {
                            objectName: "addToLeitnerButton"
                            width: 36; height: 40
                            contentItem: VeskIcon { glyph: "\ue168"; size: 20; color: "#0D47A1" }
                            onClicked: root.addToLeitner(page.modelData)
                        }
                        Text {
                            width: parent.width - 72 - detailsText.width - arrow.width
                            height: 40
                            text: page.modelData.t
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.bold: true
                            font.pixelSize: 17
                            color: "#111827"
                            elide: Text.ElideRight
                        }
                        Text {
                            id: detailsText
                            height: 40
                            text: Strings.details
                            verticalAlignment: Text.AlignVCenter
                            color: "#3E2723"
                            font.bold: true
                        }
                        VeskIcon { id: arrow; glyph: "\ue5c8"; size: 18; color: "#3E2723"; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                // The definitions, right to left.
                Rectangle {
                    anchors.top: bar.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    color: "#1E1E1E"
                    ListView {
                        anchors.fill: parent
                        anchors.margins: 8
                        clip: true
                        model: root.linesOf(page.modelData)
                        LayoutMirroring.enabled: true
                        delegate: Text {
                            required property var modelData
                            width: ListView.view.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.StyledText
                            color: "#F9FAFB"
                            font.pixelSize: 15
                            text: root.escapeHtml(modelData.text)
                                  + (modelData.secondary !== undefined
                                     ? "&nbsp;&nbsp;<font color=\"#9CA3AF\">(" + root.escapeHtml(modelData.secondary) + ")</font>" : "")
                        }
                    }
                }
            }
        }
    }
    PageIndicator {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        count: pages.count
        currentIndex: pages.currentIndex
        delegate: Rectangle {
            required property int index
            width: index === pages.currentIndex ? 16 : 8
            height: 8
            radius: 4
            color: index === pages.currentIndex ? "#D0BCFF" : "#66FFFFFF"
        }
    }

    function escapeHtml(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}

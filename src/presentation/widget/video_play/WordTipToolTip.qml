import QtQuick
import QtQuick.Controls
import Vesk

// The popup of one word tip, anchored to its word and opened in a given direction.
Popup {
    id: root
    property Item anchor
    property var tip
    property string direction: "up" // "up", "left" or "right"
    readonly property color kindColor: WordTipStyle.color(tip ? tip.tt : 0)

    parent: anchor
    padding: 0
    width: Math.min(500, Math.max(220, body.implicitWidth))
    x: direction === "left" ? -width - 4 : direction === "right" ? (anchor ? anchor.width + 4 : 0)
                                                                 : (anchor ? (anchor.width - width) / 2 : 0)
    y: direction === "up" ? -height - 4 : 0
    background: Rectangle { color: root.kindColor; radius: 5 }

    contentItem: Column {
        id: body
        Row {
            spacing: 6
            padding: 6
            Rectangle { width: 10; height: 10; radius: 5; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: root.tip ? WordTipStyle.title(root.tip.tt) : ""; font.bold: true; color: "white" }
            Text { text: root.tip && root.tip.wt ? root.tip.wt : ""; font.bold: true; color: "white"; textFormat: Text.PlainText }
        }
        Rectangle {
            width: root.width
            height: bodyColumn.implicitHeight + 12
            color: "#121212"
            Column {
                id: bodyColumn
                x: 6; y: 6
                width: parent.width - 12
                Text {
                    visible: !!(root.tip && root.tip.d)
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.RichText
                    color: "#F9FAFB"
                    text: root.tip && root.tip.d ? WordTipStyle.descriptionHtml(root.tip.d) : ""
                }
                Loader {
                    active: !!(root.tip && root.tip.e)
                    width: parent.width
                    sourceComponent: WordTipEntryWidget { entry: root.tip.e }
                }
            }
        }
    }
}

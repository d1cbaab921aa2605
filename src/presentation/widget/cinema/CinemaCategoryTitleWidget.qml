import QtQuick
import Vesk

// The title line of one catalogue row: the titled icon button on the start side
// and, when showMore is set, the "more" button on the end side. Both buttons
// emit tap(), so a user writes onTap: ... .
// icon is a code point of the icon table (a number) or a Material Icons glyph text.
Item {
    id: root

    property string title: ""
    property color color: AppTheme.onSurface
    property var icon: 0
    property bool showMore: true
    signal tap()

    implicitWidth: titleButton.implicitWidth + (root.showMore ? moreButton.implicitWidth + 16 : 0)
    implicitHeight: Math.max(titleButton.implicitHeight, moreButton.implicitHeight)

    SmoothRectButton {
        id: titleButton
        objectName: "categoryTitleButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        color: "transparent"
        implicitWidth: titleRow.implicitWidth + 20
        implicitHeight: 40
        tapAction: function() { root.tap() }
        Row {
            id: titleRow
            spacing: 6
            VeskIcon {
                objectName: "categoryTitleIcon"
                code: typeof root.icon === "number" ? root.icon : 0
                glyph: typeof root.icon === "number" ? "" : String(root.icon)
                size: 22
                color: root.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "categoryTitleText"
                text: root.title
                textFormat: Text.PlainText
                color: root.color
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    SmoothRectButton {
        id: moreButton
        objectName: "categoryMoreButton"
        visible: root.showMore
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.04)
        implicitWidth: moreRow.implicitWidth + 20
        implicitHeight: 36
        tapAction: function() { root.tap() }
        Row {
            id: moreRow
            spacing: 4
            VeskIcon {
                code: 59776
                size: 18
                color: root.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: Strings.more
                textFormat: Text.PlainText
                color: root.color
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Vesk

// The catalogue's search field: searches of fewer than three characters are refused.
Rectangle {
    id: root
    property string initialText: ""
    property string errorText: ""
    property color surfaceColor: "#1E1E1E"
    property color contentColor: "#E6E1E5"
    property color backgroundColor: "#121212"
    property alias text: field.text
    signal search(string text)

    function submit() {
        if (field.text.length >= 3) {
            errorText = ""
            root.search(field.text)
        } else {
            errorText = "حد اقل 3 حرف وارد نمایید"
        }
    }

    radius: 10
    color: surfaceColor
    implicitHeight: row.implicitHeight + 20
    implicitWidth: 300

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.topMargin: 10
        anchors.rightMargin: 5
        anchors.bottomMargin: 10
        spacing: 4

        Column {
            width: row.width - searchButton.width - row.spacing
            anchors.verticalCenter: parent.verticalCenter
            TextField {
                id: field
                objectName: "searchField"
                width: parent.width
                text: root.initialText
                placeholderText: Strings.search
                placeholderTextColor: Qt.rgba(root.contentColor.r, root.contentColor.g, root.contentColor.b, 0.6)
                color: root.contentColor
                background: null
                onTextEdited: root.errorText = ""
                onAccepted: root.submit()
            }
            Text {
                objectName: "searchError"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                visible: root.errorText.length > 0
                text: root.errorText
                color: "#F2B8B5"
                font.pixelSize: 12
            }
        }

        AbstractButton {
            id: searchButton
            objectName: "searchButton"
            width: 45
            height: 45
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.submit()
            ToolTip.visible: hovered
            ToolTip.delay: 2000
            ToolTip.text: Strings.search
            background: Rectangle { radius: 10; color: root.backgroundColor }
            contentItem: Canvas {
                onPaint: {
                    const c = getContext("2d")
                    c.reset()
                    c.strokeStyle = root.contentColor
                    c.lineWidth = 2.5
                    c.beginPath()
                    c.arc(20, 20, 8, 0, Math.PI * 2)
                    c.moveTo(26, 26)
                    c.lineTo(33, 33)
                    c.stroke()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Vesk

// The frame of the five account pages: the page frame without a back button,
// the illustration in its circle, the heading, the explanation and the form
// (at most 600 wide), scrolling when the window is short.
ScreenPageScaffold {
    id: root
    property string heading: ""
    property string explanation: ""
    property string illustration: "assets/il/il_login.svg"
    default property alias form: formColumn.data

    backButton: false
    scrollable: true
    color: AppTheme.surface

    Column {
        width: parent.width
        topPadding: 20
        bottomPadding: 30
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200
            radius: 100
            color: AppTheme.secondary
            Image {
                anchors.centerIn: parent
                width: 200
                height: 200
                sourceSize: Qt.size(200, 200)
                source: AssetUrl.of(root.illustration)
            }
        }
        Text {
            objectName: "authHeading"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.heading
            color: AppTheme.onSurface
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            objectName: "authExplanation"
            visible: root.explanation !== ""
            width: Math.min(parent.width - 40, 600)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.explanation
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 14
        }
        Column {
            id: formColumn
            objectName: "authForm"
            width: Math.min(parent.width - 40, 600)
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}

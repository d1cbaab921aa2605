import QtQuick
import Vesk

// The application's logo card, shown in the middle of the players until a video covers it.
Item {
    id: root
    property color surfaceColor: "#1E1E1E"
    property string logoFont: AppTheme.logoFont

    implicitWidth: 200
    implicitHeight: 200

    Rectangle {
        anchors.fill: parent
        anchors.margins: 10
        radius: 20
        color: Qt.rgba(root.surfaceColor.r, root.surfaceColor.g, root.surfaceColor.b, 0.5)

        Column {
            anchors.centerIn: parent
            spacing: 10

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                height: 140
                sourceSize: Qt.size(140, 140)
                fillMode: Image.PreserveAspectFit
                source: AssetUrl.of("assets/images/logo/logo_v1.svg")
            }
            Text {
                objectName: "logoText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "V E S K Player"
                font.pixelSize: 16
                font.weight: Font.Bold
                font.family: root.logoFont
                color: "#F9FAFB"
            }
        }
    }
}

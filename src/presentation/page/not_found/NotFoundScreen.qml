import QtQuick
import Vesk

// The notice that a page does not exist, in the window frame and the page
// frame, with no menu.
Item {
    id: screen
    objectName: "notFoundScreen"
    // Set by the navigator, as on every page.
    property int routeKey: 0

    FrameScaffold {
        anchors.fill: parent
        ScreenPageScaffold {
            anchors.fill: parent
            title: Strings.error
            scrollable: true
            backButton: false
            Item {
                width: parent.width
                height: card.height + 32
                Rectangle {
                    id: card
                    objectName: "notFoundCard"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    height: 400
                    radius: 12
                    color: "white"
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 40
                        spacing: 16
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 200
                            height: 200
                            source: AssetUrl.of("assets/il/il_404.svg")
                            sourceSize: Qt.size(200, 200)
                            fillMode: Image.PreserveAspectFit
                        }
                        Text {
                            objectName: "notFoundText"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "صفحه مورد نظر موجود نیست یا دسترسی شما به آن محدود شده است"
                            color: "#1A1C18"
                            font.pixelSize: 16
                        }
                    }
                }
            }
        }
    }
}

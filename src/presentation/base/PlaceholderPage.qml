import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vesk

// A page whose screen is not built yet: its title and links to every page, so
// the whole route table can be walked.
Screen {
    id: page
    Rectangle {
        anchors.fill: parent
        color: AppTheme.colors.background
        radius: 10
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12
            Text {
                text: page.title
                color: AppTheme.colors.primary
                font.pixelSize: 28
                font.bold: true
            }
            Text {
                text: page.route.location !== undefined ? page.route.location : ""
                color: AppTheme.colors.onSurface
                font.pixelSize: 14
            }
            Flow {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 8
                Button {
                    text: Strings.close
                    visible: GlobalProvider.router.canPop()
                    onClicked: GlobalProvider.router.pop()
                }
                Repeater {
                    model: GlobalProvider.router.routeList()
                    delegate: Button {
                        required property var modelData
                        text: modelData.title
                        onClicked: {
                            if (modelData.parent !== "")
                                GlobalProvider.router.push(modelData.path + (modelData.name === "leitner_review" ? "?reviewType=0" : ""),
                                                           page.stateData)
                            else if (modelData.shell)
                                GlobalProvider.router.go(modelData.path)
                            else
                                GlobalProvider.router.push(modelData.path === "/player" ? "/player?movieTitle=" : modelData.path)
                        }
                    }
                }
            }
        }
    }
}

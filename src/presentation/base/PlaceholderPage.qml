import QtQuick
import Vesk

// A page whose screen is not built yet: its title and a card for every page, so
// the whole route table can be walked. Pages outside the dashboard bring the
// window frame themselves, as their screens will.
Screen {
    id: page
    readonly property bool inShell: isShellRoute(page.route.name || "")

    function isShellRoute(name) {
        const routes = GlobalProvider.router.routeList()
        for (let i = 0; i < routes.length; ++i)
            if (routes[i].name === name)
                return routes[i].shell
        return false
    }

    function open(r) {
        const router = GlobalProvider.router
        if (r.parent !== "")
            router.push(r.path + (r.name === "leitner_review" ? "?reviewType=0" : ""), page.stateData)
        else if (r.shell)
            router.go(r.path)
        else
            router.push(r.path === "/player" ? "/player?movieTitle=" : r.path)
    }

    Component {
        id: body
        ScreenPageScaffold {
            title: page.title
            backButton: GlobalProvider.router.canPop()
            color: AppTheme.background
            scrollable: true
            Column {
                width: parent.width
                padding: 20
                spacing: 16
                Text {
                    text: page.route.location !== undefined ? page.route.location : ""
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 13
                }
                Flow {
                    width: parent.width - 40
                    spacing: 12
                    Repeater {
                        model: GlobalProvider.router.routeList()
                        delegate: SmoothRectView {
                            required property var modelData
                            width: 168
                            height: 64
                            radius: 12
                            color: AppTheme.panel
                            tapAction: function() { page.open(modelData) }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.left: parent.left
                                anchors.leftMargin: 14
                                spacing: 4
                                Text {
                                    text: modelData.title
                                    color: AppTheme.onSurface
                                    font.pixelSize: 14
                                    font.bold: true
                                }
                                Text {
                                    text: modelData.path
                                    color: AppTheme.onSurfaceVariant
                                    font.pixelSize: 11
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: page.inShell ? body : framed
    }
    Component {
        id: framed
        FrameScaffold {
            backgroundColor: AppTheme.surface
            Loader { anchors.fill: parent; anchors.margins: 8; sourceComponent: body }
        }
    }
}

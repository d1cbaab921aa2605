import QtQuick
import Vesk

// The dashboard frame: the window frame holding the menu and the current page,
// a rail at the side from 850 wide and a bar under the page below that.
Item {
    id: root

    // The router whose dashboard pages this frame shows and drives; without one
    // the frame shows the body it is given and only reports navigate().
    property AppRouter router: null
    property string location: router ? router.location : ""
    default property alias body: bodyHolder.data
    readonly property bool isMobile: width < 850
    readonly property alias menu: menuModel
    readonly property alias frame: frameScaffold
    // mode is "go", "push" or "replace".
    signal navigate(string mode, string target)

    onNavigate: function(mode, target) {
        if (!root.router)
            return
        if (mode === "go")
            root.router.go(target)
        else if (mode === "push")
            root.router.push(target)
        else
            root.router.replace(target)
    }

    FrameScaffold {
        id: frameScaffold
        anchors.fill: parent
        backgroundColor: AppTheme.surface

        DashboardMenu {
            id: menuModel
            location: root.location
            onNavigate: function(mode, target) { root.navigate(mode, target) }
        }

        NavigationRailWidget {
            id: rail
            objectName: "navigationRail"
            visible: !root.isMobile
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: visible ? 80 : 0
            entries: menuModel.entries
            onTapped: function(index) { menuModel.tap(index) }
        }

        NavigationBarWidget {
            id: bar
            objectName: "navigationBar"
            visible: root.isMobile
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: visible ? 72 : 0
            entries: menuModel.entries
            onTapped: function(index) { menuModel.tap(index) }
        }

        Item {
            id: bodyHolder
            objectName: "dashboardBody"
            anchors.left: rail.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: bar.top
            anchors.rightMargin: 8
            anchors.bottomMargin: root.isMobile ? 0 : 8
            anchors.leftMargin: root.isMobile ? 8 : 0

            // The router's dashboard pages, each in the smooth-cornered page panel.
            Loader {
                anchors.fill: parent
                active: root.router !== null
                sourceComponent: SmoothRectView {
                    objectName: "dashboardPagePanel"
                    radius: 10
                    PageHost {
                        anchors.fill: parent
                        shellPages: true
                    }
                }
            }
        }
    }
}

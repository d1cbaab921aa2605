import QtQuick
import Vesk

// Lays the open dialogs over everything, each on its barrier; lives in the root window.
Item {
    id: host
    anchors.fill: parent
    z: 10000
    readonly property alias presenter: presenter
    readonly property bool active: presenter.count > 0
    property Item _previousFocus: null

    DialogPresenter { id: presenter }

    Connections {
        target: presenter
        function onDialogsChanged() {
            const states = presenter.dialogs
            // Remove routes whose dialogs are gone, add the new ones on top.
            for (let i = routes.children.length - 1; i >= 0; --i) {
                const r = routes.children[i]
                if (states.indexOf(r.dialogState) < 0)
                    r.destroy()
            }
            for (const s of states) {
                let known = false
                for (const r of routes.children)
                    if (r.dialogState === s) known = true
                if (!known)
                    routeComponent.createObject(routes, { dialogState: s })
            }
            if (host.active && !host.activeFocus) {
                host._previousFocus = host.Window.activeFocusItem
                host.forceActiveFocus()
            } else if (!host.active && host._previousFocus) {
                host._previousFocus.forceActiveFocus()
                host._previousFocus = null
            }
        }
    }

    // The dialog takes Escape before any page shortcut can go back.
    Keys.onShortcutOverride: function(event) {
        if (host.active && event.key === Qt.Key_Escape)
            event.accepted = true
    }
    Keys.onEscapePressed: function(event) {
        event.accepted = true
        presenter.escape()
    }

    Item { id: routes; anchors.fill: parent }

    Component {
        id: routeComponent
        Item {
            id: route
            property QtObject dialogState
            anchors.fill: parent
            Rectangle {
                objectName: "dialogBarrier"
                anchors.fill: parent
                color: "#66000000"
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                    onClicked: route.dialogState.barrierTapped()
                    onWheel: function(w) { w.accepted = true }
                }
            }
            Loader {
                anchors.centerIn: parent
                sourceComponent: route.dialogState && route.dialogState.plain ? plainCard : artCard
            }
            Component { id: artCard; ArtDialog { objectName: "artDialog"; dialogState: route.dialogState; maxWidth: route.width - 48; maxHeight: route.height - 48 } }
            Component { id: plainCard; PlainAlertDialog { objectName: "plainDialog"; dialogState: route.dialogState; maxWidth: route.width - 48 } }
        }
    }
}

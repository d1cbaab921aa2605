import QtQuick
import Vesk

// Shows the router's pages of one navigator (the shell's or the root's): a
// page stays loaded while it is in the stack, and only the top one is
// visible, so pages change without transitions and keep their state below.
Item {
    id: host
    // true: the shell navigator's pages (inside the dashboard frame).
    property bool shellPages: false

    Repeater {
        model: GlobalProvider.router.pages
        delegate: Item {
            id: slot
            required property int key
            required property string qml
            required property bool shell
            required property bool isTop
            anchors.fill: parent
            visible: isTop
            // Every page asks for a second back press where a back button exists.
            DoubleBackToCloseApp {
                anchors.fill: parent
                focus: slot.isTop
                snackBarText: Strings.snack_on_exit_app
                Loader {
                    id: loader
                    objectName: "page" + slot.key
                    anchors.fill: parent
                    focus: true
                    Component.onCompleted: {
                        if (slot.shell === host.shellPages)
                            loader.setSource("qrc:/Vesk/" + slot.qml, { routeKey: slot.key })
                    }
                    onStatusChanged: if (status === Loader.Error) console.warn("Page failed to load: " + slot.qml)
                }
            }
        }
    }
}

import QtQuick
import Vesk

// Shows `child` only to holders of `permission`: nothing (no size) while the
// answer is pending or when it is false.
//
//   PermissionRequired { permission: 1000101; Button { text: "Presenter" } }
Item {
    id: root

    property int permission: 1000101
    default property Component child
    readonly property bool granted: gate.granted
    readonly property bool pending: gate.pending
    readonly property alias item: loader.item

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight

    function check() { gate.check() }

    PermissionGate {
        id: gate
        permission: root.permission
    }

    Loader {
        id: loader
        active: gate.granted
        sourceComponent: root.child
    }
}

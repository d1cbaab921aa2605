import QtQuick
import Vesk

// The frame around the dashboard pages until the dashboard scaffold exists:
// a plain panel holding the shell navigator.
Rectangle {
    color: AppTheme.colors.background
    radius: 10
    PageHost {
        anchors.fill: parent
        shellPages: true
    }
}

import QtQuick
import QtQuick.Controls
import Vesk

// The submit button: disabled with a small progress circle while its request runs.
Button {
    id: root
    property bool loading: false
    property string label: ""
    objectName: "authSubmit"
    width: parent ? parent.width : implicitWidth
    height: 48
    enabled: !loading
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            spacing: 8
            anchors.centerIn: parent
            BusyIndicator {
                objectName: "authSubmitProgress"
                visible: root.loading
                running: root.loading
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                color: root.enabled ? AppTheme.onPrimaryContainer
                                    : Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g, AppTheme.onSurface.b, 0.4)
                font.pixelSize: 15
                font.bold: true
            }
        }
    }
    background: Rectangle {
        radius: 10
        color: root.enabled ? AppTheme.primaryContainer
                            : Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g, AppTheme.onSurface.b, 0.12)
    }
}

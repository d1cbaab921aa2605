import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vesk

// An area to drop a file on or to click for the file dialog. Every chosen or
// dropped path goes to selected(path); the caller checks its type.
Item {
    id: root
    property string buttonText
    property string fileText
    property var allowedExtensions: []
    property Component icon
    property string dragHint: "Drag file here"
    property string orText: "or"
    // False where the owner names the file itself once it has taken it
    // (fileText), so a chosen file that was refused is never shown.
    property bool showsChosenPath: true
    readonly property string shownPath: showsChosenPath && areaState.selectedPath.length > 0
                                        ? areaState.selectedPath : fileText
    readonly property alias state: areaState
    readonly property alias dialog: fileDialog
    signal selected(string path)

    function selectFile() {
        fileDialog.parentWindow = root.Window.window
        fileDialog.open()
    }

    implicitWidth: 320
    implicitHeight: 170

    SelectFileDragDropState {
        id: areaState
        allowedExtensions: root.allowedExtensions
        onSelected: (path) => root.selected(path)
    }

    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFile
        nameFilters: areaState.nameFilters
        onAccepted: areaState.fileChosen(selectedFile)
        onRejected: areaState.dialogCancelled()
    }
    // The dialog is drawn over the window, not inside this area: it must not
    // outlive the area that would take its choice.
    Component.onDestruction: if (fileDialog.visible) fileDialog.close()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: areaState.dragging ? Qt.rgba(0.33, 0.42, 0.36, 0.8) : Qt.rgba(0.26, 0.28, 0.25, 0.8)
        // A click anywhere on the area is taken here, so what lies under the
        // area (a panel that closes on a tap beside its areas) never sees it.
        MouseArea {
            objectName: "areaTap"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.selectFile()
        }

        Rectangle {
            anchors { fill: parent; margins: 8 }
            radius: 8
            color: "transparent"
            border.color: "#E2E3DC"
            border.width: 1
            Column {
                anchors { fill: parent; margins: 8 }
                spacing: 6
                Loader { anchors.horizontalCenter: parent.horizontalCenter; sourceComponent: root.icon }
                Text {
                    objectName: "pathText"
                    width: parent.width
                    visible: root.shownPath.length > 0
                    text: root.shownPath
                    // The end (the file name) stays visible.
                    elide: Text.ElideLeft
                    horizontalAlignment: Text.AlignHCenter
                    maximumLineCount: 1
                    color: "#C4C8BC"
                }
                Column {
                    objectName: "hint"
                    width: parent.width
                    visible: root.shownPath.length === 0
                    Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: root.dragHint; color: "#C4C8BC" }
                    Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: "- " + root.orText + " -"; color: "#C4C8BC" }
                }
                Button {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.buttonText
                    flat: true
                    focusPolicy: Qt.NoFocus
                    onClicked: root.selectFile()
                }
            }
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: areaState.dragging = true
        onExited: areaState.dragging = false
        onDropped: (drop) => { areaState.dropped(drop.urls); drop.accept() }
    }
}

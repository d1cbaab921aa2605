import QtQuick
import QtQuick.Controls
import Vesk

// The animated alert: icon, custom components, title, message and up to three buttons.
Item {
    id: root
    property QtObject dialogState: null
    property real maxWidth: 420
    property real maxHeight: 600

    width: Math.min(420, maxWidth)
    height: Math.min(column.implicitHeight + 48, maxHeight)
    // What the card leaves a form that scrolls in itself (one with a maxHeight): the card's
    // room less its icon, title, message and buttons, so these stay in sight.
    readonly property real formRoom: Math.max(80, maxHeight - 48 - iconLoader.height - iconGap.height
        - (dialogTitle.visible ? dialogTitle.height : 0) - (dialogText.visible ? dialogText.height : 0)
        - dialogButtons.height - 8)
    scale: 0
    opacity: 0
    // Near scale 0 the card's transform cannot be inverted and a click could land
    // on a button nobody sees; the barrier takes taps until the card has grown.
    enabled: scale > 0.2
    // The card is white: the controls laid on it take the light scheme's colours.
    palette {
        window: "#FFFFFF"
        windowText: AppTheme.light.onSurface
        base: "#FFFFFF"
        alternateBase: AppTheme.light.surface
        text: AppTheme.light.onSurface
        button: AppTheme.light.surfaceVariant
        buttonText: AppTheme.light.onSurface
        highlight: AppTheme.light.primary
        highlightedText: AppTheme.light.onPrimary
        light: "#FFFFFF"
        midlight: "#F2F5E9"
        mid: "#C4C8BC"
        dark: AppTheme.light.outline
        shadow: "#000000"
        disabled.windowText: AppTheme.light.outline
        disabled.text: AppTheme.light.outline
        disabled.buttonText: AppTheme.light.outline
    }

    ParallelAnimation {
        running: true
        NumberAnimation { target: root; property: "scale"; from: 0; to: 1; duration: 600; easing.type: Easing.InOutBack }
        NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 600 }
    }

    // Taps on the card never reach the barrier.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: function(w) { w.accepted = true } }

    SmoothRectShape {
        anchors.fill: parent
        radius: 18
        color: "white"
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            width: parent.width
            spacing: 0

            Loader {
                id: iconLoader
                objectName: "dialogIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                active: root.dialogState && root.dialogState.type >= 0
                sourceComponent: [successIcon, warningIcon, errorIcon, questionIcon, infoIcon][root.dialogState ? Math.max(0, root.dialogState.type) : 0]
            }
            Item { id: iconGap; width: 1; height: root.dialogState && root.dialogState.type >= 0 ? 16 : 0 }

            Repeater {
                model: root.dialogState ? root.dialogState.customColumns : []
                Item {
                    id: slot
                    readonly property bool isComponent: modelData !== null && typeof modelData === "object" && modelData.createObject !== undefined
                    // A form its caller made (and keeps, to read it back on confirm) is shown in place.
                    readonly property bool isItem: !isComponent && modelData instanceof Item
                    width: column.width
                    height: (isComponent ? loader.height : isItem ? holder.height : image.height) + 8
                    Item {
                        id: holder
                        objectName: "dialogFormHolder"
                        visible: slot.isItem
                        width: Math.min(400, column.width)
                        height: slot.isItem ? modelData.height : 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        Component.onCompleted: {
                            if (!slot.isItem)
                                return
                            modelData.parent = holder
                            modelData.width = Qt.binding(() => holder.width)
                            if (modelData.maxHeight !== undefined)
                                modelData.maxHeight = Qt.binding(() => root.formRoom)
                        }
                    }
                    Loader {
                        id: loader
                        active: slot.isComponent
                        width: Math.min(400, column.width)
                        anchors.horizontalCenter: parent.horizontalCenter
                        sourceComponent: slot.isComponent ? modelData : null
                    }
                    Image {
                        id: image
                        visible: !slot.isComponent && !slot.isItem
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(400, column.width)
                        height: visible && status === Image.Ready ? width * sourceSize.height / Math.max(1, sourceSize.width) : (visible ? 120 : 0)
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        source: slot.isComponent || slot.isItem ? "" : String(modelData)
                        BusyIndicator { anchors.centerIn: parent; running: image.status === Image.Loading; visible: running }
                    }
                }
            }

            Text {
                id: dialogTitle
                objectName: "dialogTitle"
                width: parent.width
                visible: root.dialogState && root.dialogState.hasTitle
                text: root.dialogState ? root.dialogState.title : ""
                color: "#595959"
                font.pixelSize: 22
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                bottomPadding: 8
            }
            Text {
                id: dialogText
                objectName: "dialogText"
                width: parent.width
                visible: root.dialogState && root.dialogState.hasText
                text: root.dialogState ? root.dialogState.text : ""
                color: "#545454"
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                bottomPadding: 20
            }

            Row {
                id: dialogButtons
                objectName: "dialogButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                SweetAlertButton {
                    objectName: "confirmButton"
                    label: root.dialogState ? root.dialogState.confirmText : ""
                    buttonColor: root.dialogState ? root.dialogState.confirmColor : "#7367F0"
                    tapAction: function() { root.dialogState.confirm() }
                }
                SweetAlertButton {
                    objectName: "denyButton"
                    visible: root.dialogState && root.dialogState.hasDeny
                    label: root.dialogState ? root.dialogState.denyText : ""
                    buttonColor: root.dialogState ? root.dialogState.denyColor : "#DD3333"
                    tapAction: function() { root.dialogState.deny() }
                }
                SweetAlertButton {
                    objectName: "cancelButton"
                    visible: root.dialogState && root.dialogState.hasCancel
                    label: root.dialogState ? root.dialogState.cancelText : ""
                    buttonColor: root.dialogState ? root.dialogState.cancelColor : "#757575"
                    tapAction: function() { root.dialogState.cancel() }
                }
            }
        }
    }

    Component { id: successIcon; SuccessIcon { size: 50 } }
    Component { id: warningIcon; WarningIcon { size: 50 } }
    Component { id: errorIcon; ErrorIcon { size: 50 } }
    Component { id: questionIcon; QuestionIcon { size: 50 } }
    Component { id: infoIcon; InfoIcon { size: 50 } }
}

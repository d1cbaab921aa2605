import QtQuick
import QtQuick.Controls
import Vesk

// The round button at the end edge that opens and closes the selection panel.
RoundButton {
    id: root
    property bool isOpen: false
    property string closeText: "Close"
    property string selectFileText: "Select file"
    signal tap()
    anchors { right: parent ? parent.right : undefined; verticalCenter: parent ? parent.verticalCenter : undefined
              rightMargin: 10 }
    width: 56; height: 56
    focusPolicy: Qt.NoFocus
    text: isOpen ? "\ue5cd" : "\ue2c8"
    font.family: AppTheme.iconFont
    font.pixelSize: 24
    ToolTip.visible: hovered
    ToolTip.delay: 2000
    ToolTip.text: isOpen ? closeText : selectFileText
    onClicked: tap()
}

import QtQuick
import Vesk

// A question and a link to another account page; the link replaces this page
// with the target, which starts enabled.
Row {
    id: root
    property string question: ""
    property string linkText: ""
    property string target: ""
    property var viewModel: null
    spacing: 6
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    height: 40
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.question
        color: AppTheme.onSurface
        font.pixelSize: 13
    }
    SmoothRectView {
        objectName: "authLink_" + root.target
        anchors.verticalCenter: parent.verticalCenter
        width: label.implicitWidth + 16
        height: 32
        radius: 8
        color: "transparent"
        tapAction: function() { if (root.viewModel) root.viewModel.openPage(root.target) }
        Text {
            id: label
            anchors.centerIn: parent
            text: root.linkText
            color: AppTheme.primary
            font.pixelSize: 13
            font.bold: true
        }
    }
}

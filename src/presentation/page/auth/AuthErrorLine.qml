import QtQuick
import Vesk

// The error line under a form: "* " and the message, only while there is one.
// Server messages are shown as plain text, never as markup.
Text {
    property string message: ""
    objectName: "authErrorLine"
    width: parent ? parent.width : implicitWidth
    visible: message !== ""
    bottomPadding: 8
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    text: "* " + message
    color: AppTheme.error
    font.pixelSize: 13
}

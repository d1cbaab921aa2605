import QtQuick
import QtQuick.Controls
import Vesk

// An outlined field of the account forms, left to right in every language,
// with its trailing icon and the message of its last check under it. A
// password field hides its text until its visibility button is pressed.
Column {
    id: root
    property alias text: field.text
    property string hint: ""
    property int trailingIcon: 60425
    property bool password: false
    property bool showPassword: false
    property string error: ""
    property bool readOnly: false
    property int inputHints: Qt.ImhNone
    readonly property alias input: field
    signal accepted()
    readonly property color onSurface: AppTheme.onSurface

    width: parent ? parent.width : 300
    spacing: 2
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    TextField {
        id: field
        objectName: root.objectName + "Input"
        width: parent.width
        height: 50
        enabled: !root.readOnly
        readOnly: root.readOnly
        placeholderText: root.hint
        placeholderTextColor: Qt.rgba(AppTheme.onBackground.r, AppTheme.onBackground.g, AppTheme.onBackground.b, 0.6)
        color: AppTheme.onSurface
        font.pixelSize: 15
        inputMethodHints: root.inputHints | (root.password ? Qt.ImhHiddenText | Qt.ImhNoPredictiveText : Qt.ImhNone)
        onAccepted: root.accepted()
        echoMode: root.password && !root.showPassword ? TextInput.Password : TextInput.Normal
        horizontalAlignment: TextInput.AlignLeft
        leftPadding: 12
        rightPadding: 46
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: root.error !== "" ? AppTheme.error
                        : field.activeFocus ? root.onSurface
                        : Qt.rgba(root.onSurface.r, root.onSurface.g, root.onSurface.b, 0.3)
        }
        SmoothRectView {
            id: visibility
            objectName: root.objectName + "Visibility"
            visible: root.password
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 18
            color: "transparent"
            tapAction: root.password ? function() { root.showPassword = !root.showPassword } : null
            VeskIcon {
                anchors.centerIn: parent
                size: 20
                code: root.showPassword ? 59975 : 59974
            }
        }
        VeskIcon {
            visible: !root.password
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            code: root.trailingIcon
        }
    }
    Text {
        objectName: root.objectName + "Error"
        visible: root.error !== ""
        width: parent.width
        leftPadding: 12
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: root.error
        color: AppTheme.error
        font.pixelSize: 12
    }
}

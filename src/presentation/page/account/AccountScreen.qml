import QtQuick
import QtQuick.Controls
import Vesk

// The logged-in user's account: the name and the mobile number (else the
// e-mail address) from the stored token, the logout, and for presenters the
// way to their panel.
Screen {
    id: page
    viewModelType: "AccountViewModel"
    readonly property var record: viewModel ? viewModel.state : null

    Component.onCompleted: Qt.callLater(function() { if (page.viewModel) page.viewModel.init() })

    component ReadOnlyField: TextField {
        id: field
        property int icon: 0
        readonly property color onSurface: AppTheme.onSurface
        width: parent ? parent.width : 300
        height: 50
        enabled: false
        readOnly: true
        horizontalAlignment: TextInput.AlignLeft
        LayoutMirroring.enabled: false
        leftPadding: 12
        rightPadding: 40
        font.pixelSize: 18
        font.weight: Font.Light
        placeholderTextColor: AppTheme.onSurface
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(field.onSurface.r, field.onSurface.g, field.onSurface.b, 0.3)
        }
        VeskIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            code: field.icon
        }
    }

    ScreenPageScaffold {
        anchors.fill: parent
        title: Strings.account_info
        backButton: false
        scrollable: true
        loading: page.record ? page.record.isLoading : false

        Column {
            width: Math.min(parent.width - 40, 500)
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 20
            bottomPadding: 20
            spacing: 14

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: 200
                radius: 100
                color: AppTheme.secondary
                VeskIcon {
                    anchors.centerIn: parent
                    size: 150
                    color: AppTheme.onSecondary
                    code: 60016
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.account
                color: AppTheme.onSurface
                font.pixelSize: 22
                font.bold: true
            }
            // The secure store did not answer: the sign-in is kept, unknown. Trying again
            // reads it anew; the sign-in form stays open to one who is not signed in.
            Column {
                objectName: "signInUnreadable"
                visible: page.record ? page.record.signInUnreadable : false
                width: Math.min(parent.width, 600)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Text {
                    width: parent.width
                    text: Strings.error_message_sign_in_unreadable
                    color: AppTheme.onSurface
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 16
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    Button {
                        id: retryButton
                        objectName: "retryButton"
                        height: 44
                        onClicked: page.viewModel.init()
                        contentItem: Text {
                            text: Strings.try_again; color: AppTheme.onPrimary; font.pixelSize: 15
                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle { radius: 10; color: retryButton.down ? Qt.darker(AppTheme.primary, 1.15) : AppTheme.primary }
                    }
                    Button {
                        id: signInButton
                        objectName: "signInButton"
                        height: 44
                        onClicked: GlobalProvider.router.go("/auth")
                        contentItem: Text {
                            text: Strings.login; color: AppTheme.onSurface; font.pixelSize: 15
                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            radius: 10
                            color: "transparent"
                            border.width: 1
                            border.color: AppTheme.outline
                        }
                    }
                }
            }
            Column {
                visible: !(page.record && page.record.signInUnreadable)
                width: Math.min(parent.width, 600)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                ReadOnlyField {
                    objectName: "accountName"
                    icon: 60014
                    placeholderText: page.record ? page.record.name : ""
                }
                ReadOnlyField {
                    objectName: "accountContact"
                    icon: 60425
                    placeholderText: page.record ? page.record.contact : ""
                }
                Button {
                    id: exitButton
                    objectName: "exitButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 44
                    onClicked: page.viewModel.exitAccount()
                    contentItem: Row {
                        spacing: 8
                        VeskIcon { anchors.verticalCenter: parent.verticalCenter; size: 18; color: "white"; code: 60137 }
                        Text { anchors.verticalCenter: parent.verticalCenter; text: Strings.exit; color: "white"; font.pixelSize: 15 }
                    }
                    background: Rectangle { radius: 10; color: exitButton.down ? "#AD1457" : "#D81B60" }
                }
                PermissionRequired {
                    objectName: "presenterGate"
                    permission: 1000101
                    anchors.horizontalCenter: parent.horizontalCenter
                    Button {
                        id: presenterButton
                        objectName: "presenterButton"
                        height: 44
                        onClicked: GlobalProvider.router.push("/presenter")
                        contentItem: Row {
                            spacing: 8
                            VeskIcon { anchors.verticalCenter: parent.verticalCenter; size: 18; color: AppTheme.onPrimary; code: 60453 }
                            Text { anchors.verticalCenter: parent.verticalCenter; text: "ورود به حساب معرف"; color: AppTheme.onPrimary; font.pixelSize: 15 }
                        }
                        background: Rectangle { radius: 10; color: presenterButton.down ? AppTheme.primaryContainer : AppTheme.primary }
                    }
                }
            }
        }
    }
}

import QtQuick
import Vesk

// Forgotten password: the account's mobile number or e-mail address, to
// which a code is sent.
Screen {
    id: page
    viewModelType: "AuthViewModel"
    readonly property var record: viewModel ? viewModel.state : null
    readonly property bool loading: record ? record.isLoading : false

    Component.onCompleted: Qt.callLater(function() {
        if (page.viewModel) page.viewModel.clearError()
        userName.input.forceActiveFocus()
    })

    function submit() {
        const errors = viewModel.submitForgetPassword(userName.text)
        userName.error = errors.userName || ""
    }

    AuthPageFrame {
        anchors.fill: parent
        title: Strings.forget_password
        heading: Strings.forget_password
        explanation: Strings.forget_password_title_message
        illustration: "assets/il/il_login.svg"

        AuthTextField {
            id: userName
            objectName: "userName"
            hint: Strings.mobile_or_email
            trailingIcon: 60425
            inputHints: Qt.ImhEmailCharactersOnly
            onAccepted: if (!page.loading) page.submit()
        }
        AuthLinkRow {
            question: Strings.have_password
            linkText: Strings.login
            target: "auth_login"
            viewModel: page.viewModel
        }
        AuthErrorLine { message: page.record ? page.record.errorMessage : "" }
        AuthSubmitButton {
            label: Strings.submit
            loading: page.loading
            onClicked: page.submit()
        }
        AuthLinkRow {
            question: Strings.do_not_have_account
            linkText: Strings.signup
            target: "auth_signup"
            viewModel: page.viewModel
        }
    }
}

import QtQuick
import Vesk

// Login: a mobile number or e-mail address and the password.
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
        const errors = viewModel.submitLogin(userName.text, password.text)
        userName.error = errors.userName || ""
        password.error = errors.password || ""
    }

    AuthPageFrame {
        anchors.fill: parent
        title: Strings.login
        heading: Strings.login
        illustration: "assets/il/il_login.svg"

        AuthTextField {
            id: userName
            objectName: "userName"
            hint: Strings.mobile_or_email
            trailingIcon: 60425
            inputHints: Qt.ImhEmailCharactersOnly
            onAccepted: password.input.forceActiveFocus()
        }
        Item { width: 1; height: 10 }
        AuthTextField {
            id: password
            objectName: "password"
            hint: Strings.password
            password: true
            onAccepted: if (!page.loading) page.submit()
        }
        Item { width: 1; height: 10 }
        AuthLinkRow {
            question: Strings.do_you_forget_passsword
            linkText: Strings.forget_password
            target: "auth_forgetPassword"
            viewModel: page.viewModel
        }
        Item { width: 1; height: 22 }
        AuthErrorLine { message: page.record ? page.record.errorMessage : "" }
        AuthSubmitButton {
            label: Strings.login
            loading: page.loading
            onClicked: page.submit()
        }
        Item { width: 1; height: 10 }
        AuthLinkRow {
            question: Strings.do_not_have_account
            linkText: Strings.signup
            target: "auth_signup"
            viewModel: page.viewModel
        }
    }
}

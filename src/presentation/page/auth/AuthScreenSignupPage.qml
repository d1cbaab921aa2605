import QtQuick
import Vesk

// Sign-up: a display name, a mobile number or e-mail address and a password.
Screen {
    id: page
    viewModelType: "AuthViewModel"
    readonly property var record: viewModel ? viewModel.state : null
    readonly property bool loading: record ? record.isLoading : false

    Component.onCompleted: Qt.callLater(function() {
        if (page.viewModel) page.viewModel.clearError()
        name.input.forceActiveFocus()
    })

    function submit() {
        const errors = viewModel.submitSignup(name.text, userName.text, password.text)
        name.error = errors.name || ""
        userName.error = errors.userName || ""
        password.error = errors.password || ""
    }

    AuthPageFrame {
        anchors.fill: parent
        title: Strings.signup
        heading: Strings.signup
        illustration: "assets/il/il_login.svg"

        AuthTextField {
            id: name
            objectName: "name"
            hint: Strings.name
            trailingIcon: 60014
            onAccepted: userName.input.forceActiveFocus()
        }
        Item { width: 1; height: 10 }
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
        Item { width: 1; height: 22 }
        AuthErrorLine { message: page.record ? page.record.errorMessage : "" }
        AuthSubmitButton {
            label: Strings.signup
            loading: page.loading
            onClicked: page.submit()
        }
        Item { width: 1; height: 10 }
        AuthLinkRow {
            question: Strings.have_account
            linkText: Strings.login
            target: "auth_login"
            viewModel: page.viewModel
        }
    }
}

import QtQuick
import Vesk

// Password reset: the code that was sent and the new password.
Screen {
    id: page
    viewModelType: "AuthViewModel"
    readonly property var record: viewModel ? viewModel.state : null
    readonly property bool loading: record ? record.isLoading : false
    readonly property alias countdown: timer

    CodeCountdown { id: timer }

    Component.onCompleted: {
        timer.start()
        Qt.callLater(function() {
            if (page.viewModel) page.viewModel.clearError()
            if (code.firstBox) code.firstBox.forceActiveFocus()
        })
    }

    function submit() {
        const errors = viewModel.submitResetPassword(code.digits, newPassword.text)
        code.invalid = errors.code || []
        newPassword.error = errors.newPassword || ""
    }

    AuthPageFrame {
        anchors.fill: parent
        title: Strings.change_passsword
        heading: Strings.change_passsword
        explanation: Strings.change_passsword_page_title
        illustration: "assets/il/il_otp_code.svg"

        AuthCodeRow { id: code; objectName: "codeRow" }
        Item { width: 1; height: 10 }
        AuthTextField {
            id: newPassword
            objectName: "newPassword"
            hint: Strings.new_password
            password: true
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
        AuthResendRow { viewModel: page.viewModel; countdown: timer }
    }
}

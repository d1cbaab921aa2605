import QtQuick
import Vesk

// Verification of a new account: the six-digit code the server sent.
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
        const errors = viewModel.submitVerify(code.digits)
        code.invalid = errors.code || []
    }

    AuthPageFrame {
        anchors.fill: parent
        title: Strings.verify_identity
        heading: Strings.verify_identity
        explanation: Strings.verify_page_title
        illustration: "assets/il/il_otp_code.svg"

        AuthCodeRow { id: code; objectName: "codeRow" }
        Item { width: 1; height: 16 }
        AuthErrorLine { message: page.record ? page.record.errorMessage : "" }
        AuthSubmitButton {
            label: Strings.submit
            loading: page.loading
            onClicked: page.submit()
        }
        AuthResendRow { viewModel: page.viewModel; countdown: timer }
    }
}

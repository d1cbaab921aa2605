import QtQuick
import QtQuick.Controls
import Vesk

// "Didn't receive the code?", then the countdown, or the resend link once it
// has run out, or a progress circle while a new code is asked for. Only a
// code that was sent starts the countdown again.
Row {
    id: root
    property var viewModel: null
    property CodeCountdown countdown: null
    readonly property bool resending: viewModel ? viewModel.state.resendVerifyCodeLoading : false

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    height: 44
    spacing: 6

    Connections {
        target: root.viewModel
        function onResendCodeSent() { if (root.countdown) root.countdown.start() }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: Strings.do_not_receive_code
        color: AppTheme.onSurface
        font.pixelSize: 13
    }
    SmoothRectView {
        objectName: "resendLink"
        visible: root.countdown && root.countdown.remainingSeconds === 0 && !root.resending
        anchors.verticalCenter: parent.verticalCenter
        width: resendLabel.implicitWidth + 16
        height: 32
        radius: 8
        color: "transparent"
        tapAction: function() { if (root.viewModel) root.viewModel.resend() }
        Text {
            id: resendLabel
            anchors.centerIn: parent
            text: Strings.resend_code
            color: AppTheme.primary
            font.pixelSize: 13
            font.bold: true
        }
    }
    BusyIndicator {
        objectName: "resendProgress"
        visible: root.resending
        running: visible
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "countdownText"
        visible: root.countdown && root.countdown.remainingSeconds > 0
        anchors.verticalCenter: parent.verticalCenter
        text: root.countdown ? root.countdown.text : ""
        color: AppTheme.onSurface
        font.pixelSize: 13
    }
}

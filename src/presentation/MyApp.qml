import QtQuick
import QtQuick.Window
import Vesk

// The root view: the frameless, transparent window with the router's pages,
// the dark theme, the application font, right-to-left layout in Persian, and
// Escape going back one page when it can. The start-up sequence shows it.
Window {
    id: window
    width: 900
    height: 680
    visible: false
    color: "transparent"
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "V E S K Player"

    readonly property var router: GlobalProvider.router

    // Shows a short notice over the pages (the secure store being out of reach).
    function showNotice(text) {
        notice.text = text
        notice.visible = true
        noticeTimer.restart()
    }

    function logLocale() { console.log("context.locale.languageCode : " + Strings.locale.split("_")[0]) }
    Component.onCompleted: logLocale()
    Connections {
        target: Strings
        function onChanged() { window.logLocale() }
    }

    Item {
        id: content
        anchors.fill: parent
        focus: true
        LayoutMirroring.enabled: Strings.isRtl
        LayoutMirroring.childrenInherit: true

        Shortcut {
            sequence: "Escape"
            context: Qt.ApplicationShortcut
            onActivated: window.router.back()
        }

        Loader {
            id: shellFrame
            anchors.fill: parent
            active: window.router.hasShellPages
            visible: window.router.topIsShell
            source: window.router.shellFrameUrl
        }
        PageHost {
            anchors.fill: parent
            shellPages: false
        }

        Rectangle {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 24
            width: Math.min(parent.width - 48, notice.implicitWidth + 32)
            height: notice.implicitHeight + 20
            radius: 10
            color: AppTheme.colors.surface
            border.color: AppTheme.colors.outline
            visible: notice.visible
            Text {
                id: notice
                visible: false
                anchors.centerIn: parent
                width: parent.width - 32
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurface
            }
            Timer { id: noticeTimer; interval: 8000; onTriggered: notice.visible = false }
        }
    }
}

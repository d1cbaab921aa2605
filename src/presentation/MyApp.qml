import QtQuick
import QtQuick.Window
import Vesk

// The root view: the frameless, transparent window with the router's pages,
// the dark theme, the application font, right-to-left layout in Persian, and
// Escape closing what is open, or else going back one page when it can. Snack
// bars and dialogs lie over every page, so view models and repositories can
// show them without a page of their own. The start-up sequence shows the window.
Window {
    id: window
    width: 900
    height: 680
    // The smallest window every page fits: the narrow menu bar's seven entries
    // across, and the rail (which scrolls when shorter) beside a page.
    minimumWidth: 560
    minimumHeight: 440
    visible: false
    color: "transparent"
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "V E S K Player"
    // The controls' colours (the Fusion style draws every control from these): the theme's
    // surfaces under its on-surface colours, so a control that keeps its own background is as
    // readable as the panels around it. Popups and dialogs take them from the window.
    palette {
        window: AppTheme.canvas
        windowText: AppTheme.onSurface
        base: AppTheme.panel
        alternateBase: AppTheme.surface
        text: AppTheme.onSurface
        button: AppTheme.surfaceVariant
        buttonText: AppTheme.onSurface
        brightText: "#FFFFFF"
        highlight: AppTheme.secondaryContainer
        highlightedText: AppTheme.onSecondaryContainer
        placeholderText: AppTheme.onSurfaceVariant
        toolTipBase: AppTheme.surfaceVariant
        toolTipText: AppTheme.onSurface
        light: "#5A6054"
        midlight: "#4E5448"
        mid: "#33382E"
        dark: "#1E221A"
        shadow: "#000000"
        link: "#90CAF9"
        linkVisited: "#CE93D8"
        disabled.windowText: AppTheme.outline
        disabled.text: AppTheme.outline
        disabled.buttonText: AppTheme.outline
    }

    readonly property var router: GlobalProvider.router
    readonly property alias dialogHost: dialogs
    readonly property alias snackBarHost: snackBars

    // A note over the pages from the start-up sequence (the secure store being out of reach).
    function showNotice(text) { SnackBarHelper.showInfoSnackbar(text) }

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

        // Escape closes what is open on top first (a popup, a dialog), then
        // leaves full screen, and only then goes back one page.
        EscapeKey {
            id: escapeKey
            window: window
            dialogs: dialogs.presenter
            router: window.router
        }
        Shortcut {
            sequence: "Escape"
            context: Qt.ApplicationShortcut
            onActivated: escapeKey.press()
            // A popup that took the key for itself as well.
            onActivatedAmbiguously: escapeKey.press()
        }

        // The dashboard frame around the shell pages, hidden while a page
        // outside the shell lies on top.
        Loader {
            id: shellFrame
            objectName: "shellFrame"
            anchors.fill: parent
            active: window.router.hasShellPages
            visible: window.router.topIsShell
            source: window.router.shellFrameUrl
            onLoaded: if (item.router !== undefined) item.router = window.router
        }
        PageHost {
            anchors.fill: parent
            shellPages: false
        }

        SnackBarHost { id: snackBars }
        DialogHost { id: dialogs }
    }
}

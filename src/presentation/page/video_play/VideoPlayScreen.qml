import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vesk

// The local-file player: a film with an English and a native subtitle, studied sentence by sentence.
Rectangle {
    id: root
    objectName: "videoPlayScreen"
    color: "#0B0F19"

    readonly property VideoPlayScreenState screen: screenState
    readonly property var record: screenState.viewModel.data

    VideoPlayScreenState {
        id: screenState
        window: root.Window.window
        rootSize: Qt.size(root.width, root.height)
        onSubtitleRoleQuestion: path => { roleQuestion.path = path; roleQuestion.open() }
        onErrorMessage: (message, title) => { errorDialog.title = title; errorDialog.text = message; errorDialog.open() }
    }
    Component.onCompleted: Qt.callLater(screenState.start)

    // 1. The logo, until a video covers it.
    PlayerBackgroundWidget { anchors.fill: parent }

    // 2. The video with the subtitles over it.
    Item {
        id: videoArea
        objectName: "videoArea"
        anchors.fill: parent
        visible: screenState.player !== null

        MpvVideoItem {
            id: video
            objectName: "videoItem"
            readonly property real ratio: screenState.displayVideoAspectRatio > 0 ? screenState.displayVideoAspectRatio : 16 / 9
            player: screenState.player
            hwdec: "auto"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, parent.height * ratio)
            height: width / ratio
            TapHandler {
                onTapped: screenState.playerPlayPause()
                onDoubleTapped: screenState.toggleFullScreen()
            }
        }

        PlayerNativeSubtitle {
            id: nativeLine
            objectName: "nativeLine"
            visible: root.record.isVideoPlayerInitializedSuccessfull
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.horizontalCenterOffset: 22
            text: root.record.currentNativeText
        }

        SubtitleWidget {
            id: englishLine
            objectName: "englishLine"
            visible: root.record.isVideoPlayerInitializedSuccessfull
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 62
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.horizontalCenterOffset: 22
            maxWidth: parent.width - 45
            text: root.record.currentText
            tips: root.record.currentWordTips
            onSelect: text => englishLookup.select(text)
        }

        // The look-up of the English line's selection: its strip and popups above the line.
        PlayerEnglishSubtitleWidget {
            id: englishLookup
            objectName: "englishLookup"
            showLine: false
            visible: englishLine.visible
            sentence: root.record.currentSentence
            maxWidth: parent.width - 45
            anchors.bottom: englishLine.top
            anchors.horizontalCenter: englishLine.horizontalCenter
        }

        WordTipsWidget {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            tips: root.record.currentWordTips
        }
    }

    // 3. The file-selection panel.
    Rectangle {
        id: selectPanel
        objectName: "selectPanel"
        visible: root.record.showSelectFile
        anchors.fill: parent
        color: "#CC000000"
        MouseArea { anchors.fill: parent; onClicked: screenState.viewModel.toggleShowSelectFile() }

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 140, 600)
            spacing: 10
            Repeater {
                model: [
                    { role: "video", label: qsTr("select_file"), path: root.record.videoPath },
                    { role: "english", label: qsTr("select_english_subtitle"), path: root.record.englishSubtitleFilePath },
                    { role: "native", label: qsTr("select_native_subtitle"), path: root.record.nativeSubtitleFilePath }
                ]
                Rectangle {
                    required property var modelData
                    width: parent.width
                    height: 72
                    radius: 10
                    color: drop.containsDrag ? "#334155" : "#1E293B"
                    DropArea {
                        id: drop
                        anchors.fill: parent
                        onDropped: drag => { if (drag.hasUrls) root.chooseFile(modelData.role, drag.urls[0]) }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { fileDialog.role = modelData.role; fileDialog.open() }
                    }
                    Column {
                        anchors.centerIn: parent
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: modelData.label; color: "#F9FAFB"; font.pixelSize: 16 }
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: modelData.path; color: "#94A3B8"; font.pixelSize: 12; elide: Text.ElideMiddle; width: Math.min(implicitWidth, 560) }
                    }
                }
            }
        }
    }

    function localPath(url) {
        const text = url.toString()
        return text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text
    }
    function chooseFile(role, url) {
        const path = localPath(url)
        if (role === "video") {
            if (screenState.isMediaFile(path)) screenState.initializeVideoPlayer(path)
            else { errorDialog.title = "Error!"; errorDialog.text = "Selected file is not video file"; errorDialog.open() }
        } else {
            if (!screenState.isSubtitleFile(path)) { errorDialog.title = "Error!"; errorDialog.text = "Selected file is not subtitle file"; errorDialog.open() }
            else if (role === "english") screenState.openEnglishSubtitle(path, false)
            else screenState.openNativeSubtitle(path, false)
        }
    }

    FileDialog {
        id: fileDialog
        property string role: "video"
        nameFilters: role === "video"
            ? ["Media (*.avi *.flv *.mkv *.mov *.mp4 *.mpeg *.webm *.wmv *.mp3 *.m4a *.wav *.wma *.aac *.flac)"]
            : ["SubRip (*.srt)"]
        onAccepted: root.chooseFile(role, selectedFile)
    }

    // 4. The button that opens and closes the panel, while nothing plays.
    RoundButton {
        objectName: "selectFileButton"
        visible: !screenState.isPlaying
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.record.showSelectFile ? "\u2715" : "\u{1F4C2}"
        ToolTip.visible: hovered
        ToolTip.delay: 2000
        ToolTip.text: root.record.showSelectFile ? qsTr("close") : qsTr("select_file")
        onClicked: screenState.viewModel.toggleShowSelectFile()
    }

    // 5. A drop anywhere while the panel is closed opens it.
    DropArea {
        anchors.fill: parent
        enabled: !root.record.showSelectFile
        onDropped: screenState.viewModel.setShowSelectFile(true)
    }

    // 6. The learner's side panel.
    Column {
        objectName: "controlPanel"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        readonly property bool hasVideo: root.record.isVideoPlayerInitializedSuccessfull
        readonly property bool hasSubtitle: root.record.hasSubtitle
        Repeater {
            model: [
                { tip: "Forward 5s", glyph: "\u23E9", show: parent.hasVideo, act: () => screenState.playerForward() },
                { tip: "Backward 5s", glyph: "\u23EA", show: parent.hasVideo, act: () => screenState.playerBackward() },
                { tip: "Next sentence", glyph: "\u23ED", show: parent.hasSubtitle, act: () => screenState.playerNextSentence() },
                { tip: "Previous sentence", glyph: "\u23EE", show: parent.hasSubtitle, act: () => screenState.playerPrevSentence() },
                { tip: "Repeat", glyph: "\u21BB", show: parent.hasVideo && parent.hasSubtitle, act: () => screenState.playerReplaySentence() },
                { tip: "Subtitle text to speech", glyph: "\u{1F50A}", show: parent.hasSubtitle, act: () => screenState.ttsSentence() },
                { tip: "Display mode", glyph: screenState.videoDisplayMode === 0 ? "\u25A3" : "\u25A2", show: parent.hasVideo, act: () => screenState.toggleDisplayMode() }
            ]
            ToolButton {
                required property var modelData
                visible: modelData.show
                width: 48; height: 48
                text: modelData.glyph
                font.pixelSize: 20
                ToolTip.visible: hovered
                ToolTip.delay: 2000
                ToolTip.text: modelData.tip
                onClicked: modelData.act()
            }
        }
        Column {
            visible: parent.hasVideo
            width: 48
            ToolButton { width: 48; text: "\u25B2"; onClicked: screenState.playerChangeSpeed(screenState.playSpeed + 2) }
            Text { anchors.horizontalCenter: parent.horizontalCenter; color: "white"; text: (screenState.playSpeed / 10).toFixed(1) + " x" }
            ToolButton { width: 48; text: "\u25BC"; onClicked: screenState.playerChangeSpeed(screenState.playSpeed - 2) }
        }
    }

    // Keyboard: the subtitle delays.
    Shortcut { sequence: "["; onActivated: screenState.setEnglishSubtitleDelay(false) }
    Shortcut { sequence: "]"; onActivated: screenState.setEnglishSubtitleDelay(true) }
    Shortcut { sequence: "Ctrl+["; onActivated: screenState.setNativeSubtitleDelay(false) }
    Shortcut { sequence: "Ctrl+]"; onActivated: screenState.setNativeSubtitleDelay(true) }
    Shortcut { sequence: "Space"; onActivated: screenState.playerPlayPause() }

    // 7. Short messages.
    Text {
        id: logLine
        objectName: "logMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 40
        color: "white"
        text: screenState.logMessage
        opacity: 0
        Connections {
            target: screenState
            function onLogMessageChanged() { logLine.opacity = 1; logFade.restart() }
        }
        Timer { id: logFade; interval: 2000; onTriggered: logLine.opacity = 0 }
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    Dialog {
        id: roleQuestion
        property string path
        anchors.centerIn: parent
        modal: true
        title: "Is the opened file an English subtitle or a Translated subtitle?"
        footer: DialogButtonBox {
            Button { text: "English"; onClicked: { screenState.openEnglishSubtitle(roleQuestion.path, true); roleQuestion.close() } }
            Button { text: "Translated"; onClicked: { screenState.openNativeSubtitle(roleQuestion.path, true); roleQuestion.close() } }
            Button { text: "Don't use"; onClicked: roleQuestion.close() }
        }
    }
    Dialog {
        id: errorDialog
        property alias text: errorText.text
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        Text { id: errorText; color: "white" }
    }
}

import QtQuick
import Vesk

// The local-file player: a film with an English and a native subtitle, studied
// sentence by sentence. The root is the screen's state; its view model comes
// from the factory.
VideoPlayScreenState {
    id: root
    objectName: "videoPlayScreen"
    readonly property string title: route.title !== undefined ? route.title : ""
    readonly property var record: playViewModel ? playViewModel.data : null
    readonly property bool hasVideo: record !== null && record.isVideoPlayerInitializedSuccessfull
    readonly property bool hasSubtitle: record !== null && record.hasSubtitle
    readonly property bool showSelectFile: record !== null && record.showSelectFile
    readonly property alias overlay: overlay
    focus: true

    // The English line with its look-up; it hands its finished selection to onEnglishSelect.
    Component {
        id: englishLineComponent
        PlayerEnglishLine {
            sentence: root.record ? root.record.currentSentence : undefined
            tips: root.record ? root.record.currentWordTips : []
            onSelected: text => root.onEnglishSelect(text)
        }
    }
    Component {
        id: nativeLineComponent
        Item {
            implicitHeight: nativeLine.implicitHeight
            PlayerNativeSubtitle {
                id: nativeLine
                objectName: "nativeLine"
                anchors.horizontalCenter: parent.horizontalCenter
                maxWidth: parent.width
                text: root.record ? root.record.currentNativeText : ""
            }
        }
    }
    Component {
        id: wordTipsComponent
        WordTipsWidget { tips: root.record ? root.record.currentWordTips : [] }
    }
    Component {
        id: delayDialog
        VideoConfig {
            label: Strings.subtitle_delay
            delay: root.record ? root.record.englishSubtitleDelay : 0
            onDelayChange: increase => root.setEnglishSubtitleDelay(increase)
        }
    }

    // 1. The logo, until a video covers it.
    PlayerBackgroundWidget { anchors.fill: parent }

    // 2. The video with the subtitles over it, at the top centre in the
    // display ratio. It exists from the player's creation, so that the render
    // context is there when the medium opens.
    Item {
        id: videoArea
        objectName: "videoArea"
        readonly property real ratio: root.displayVideoAspectRatio > 0 ? root.displayVideoAspectRatio : 16 / 9
        visible: root.player !== null
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, parent.height * ratio)
        height: width / ratio

        Rectangle {
            anchors.fill: parent
            color: "black"
            visible: root.hasVideo
        }
        MpvVideoItem {
            id: video
            objectName: "videoItem"
            anchors.fill: parent
            player: root.player
            hwdec: "auto"
            keepAspect: root.videoDisplayMode !== "stretched"
        }
        // A click plays or pauses once no second click follows; a double click
        // only toggles full screen.
        PictureClicks {
            anchors.fill: parent
            controls: overlay
            fullScreen: root.fullScreen
            onPlayPauseRequested: root.playerPlayPause()
            onToggleFullScreenRequested: root.toggleFullScreen()
        }
        PlayerCustomControlView {
            id: overlay
            objectName: "overlay"
            anchors.fill: parent
            visible: root.hasVideo
            player: root.player
            hasVideo: root.hasVideo
            fullScreen: root.fullScreen
            englishSubtitleWidget: englishLineComponent
            nativeSubtitleWidget: nativeLineComponent
            wordTipsWidget: wordTipsComponent
            followsOwnHover: false
            hasEnglishSubtitleDelay: true
            hasNativeSubtitleDelay: true
            // The word tips keep clear of the file button at the page's end edge.
            endInset: Math.max(0, 76 - (root.width - videoArea.width) / 2)
            onEnglishSubtitleDelay: increase => root.setEnglishSubtitleDelay(increase)
            onNativeSubtitleDelay: increase => root.setNativeSubtitleDelay(increase)
            onToggleFullScreenRequested: root.toggleFullScreen()
            onLeaveFullScreenRequested: root.setFullScreen(false)
        }
    }
    // The keys reach the overlay's key map once a film is open.
    onHasVideoChanged: if (hasVideo) overlay.forceKeyFocus()
    // The panel's file dialogs took them meanwhile.
    onShowSelectFileChanged: if (!showSelectFile && hasVideo) overlay.forceKeyFocus()

    // 3. The file-selection panel; it stays open after a choice, and Escape closes it.
    EscapeTarget {
        active: root.showSelectFile
        onEscape: root.playViewModel.setShowSelectFile(false)
    }
    Loader {
        id: selectPanel
        anchors.fill: parent
        active: root.showSelectFile
        sourceComponent: PlayerSelectFileScreen {
            objectName: "selectPanel"
            videoPath: root.record.videoPathText
            englishSubtitlePath: root.record.englishSubtitleFilePath
            nativeSubtitlePath: root.record.nativeSubtitleFilePath
            selectFileText: Strings.select_file
            selectEnglishSubtitleText: Strings.select_english_subtitle
            selectNativeSubtitleText: Strings.select_native_subtitle
            onClose: root.playViewModel.toggleShowSelectFile()
            onVideoSelected: path => root.initializeVideoPlayer(path)
            onEnglishSubtitleSelected: path => root.openEnglishSubtitle(path, false)
            onNativeSubtitleSelected: path => root.openNativeSubtitle(path, false)
        }
    }

    // 4. The button that opens and closes the panel, while nothing plays.
    PlayerSelectFileButton {
        objectName: "selectFileButton"
        visible: !root.isPlaying
        isOpen: root.showSelectFile
        closeText: Strings.close
        selectFileText: Strings.select_file
        onTap: root.playViewModel.toggleShowSelectFile()
    }

    // 5. A drop anywhere while the panel is closed only opens it.
    DropArea {
        anchors.fill: parent
        enabled: !root.showSelectFile
        onDropped: root.playViewModel.setShowSelectFile(true)
    }

    // The panel below lies over the picture: the pointer is followed here, above
    // both, so resting on a panel button keeps the control bar shown.
    ControlBarPointer { overlay: overlay }

    // 6. The learner's panel, set aside while the file panel is open. Its buttons stand
    // clear of both lines: in the picture between them, or under the picture when the
    // picture has no room for them.
    PlayerControlButtons {
        objectName: "controlPanel"
        anchors.fill: parent
        visible: !root.showSelectFile
        spans: root.hasVideo ? [{ top: overlay.nativeBandBottom, bottom: overlay.englishBandTop },
                                { top: videoArea.height, bottom: root.height }] : []
        isVideoInitialized: root.hasVideo
        hasSubtitle: root.hasSubtitle
        playSpeed: root.playSpeed
        videoDisplayMode: root.videoDisplayMode
        onForward: root.playerForward()
        onBackward: root.playerBackward()
        onNextSentence: root.playerNextSentence()
        onPrevSentence: root.playerPrevSentence()
        onRepeat: root.playerReplaySentence()
        onTextToSpeech: root.ttsSentence()
        onConfig: DialogHelper.showCustom(delayDialog)
        onPlaySpeedChange: tenths => root.playerChangeSpeed(tenths)
        onDisplayModeChange: root.toggleDisplayMode()
    }

    // 7. Short messages (volume, delays, a file that could not be read).
    LogMessage {
        objectName: "logMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 40
        message: root.logMessage
        trigger: root.logRefreshkey
    }
}

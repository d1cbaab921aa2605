import QtQuick
import QtQuick.Controls
import Vesk

// The catalogue player: a film from the catalogue with the server's subtitle of
// it, or the subtitle alone with a local film picked on the screen. The root is
// the screen's state; its view model comes from the factory.
PlayerScreenState {
    id: root
    objectName: "playerScreen"
    readonly property string title: route.title !== undefined ? route.title : ""
    readonly property var record: playerViewModel ? playerViewModel.data : null
    readonly property bool hasSubtitle: record !== null && record.hasSubtitle
    readonly property bool isLoading: record !== null && record.isLoading
    readonly property string loadingMessage: record !== null ? record.loadingMessage : ""
    readonly property alias videoWidget: videoWidget
    focus: true

    videoState: videoWidget.state
    displayArea: frame.contentArea
    // The keys reach the overlay's key map once the film is open.
    onIsVideoInitializedChanged: if (isVideoInitialized) videoWidget.overlay.forceKeyFocus()

    // The English line with its look-up. A drag that begins on it selects
    // words; the screen never takes it for a swipe.
    Component {
        id: englishLineComponent
        PlayerEnglishLine {
            sentence: root.record ? root.record.currentSentence : undefined
            tips: root.record ? root.record.currentWordTips : []
            onSelected: text => root.onEnglishSelect(text)
            Component.onCompleted: root.englishLineItem = line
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
        WordTipsWidget { tips: root.record ? root.record.describedWordTips : [] }
    }
    Component {
        id: delayDialog
        VideoConfig {
            label: Strings.subtitle_delay
            delay: root.record ? root.record.subtitleDelayMilis : 0
            onDelayChange: increase => root.changeSubtitleDelay(increase)
        }
    }

    // The window's frame: its title bar over the top and the player below it; in full screen the
    // bar shows only under the pointer.
    FrameScaffold {
        id: frame
        objectName: "playerFrame"
        anchors.fill: parent
        backgroundColor: "black"
        Rectangle {
            anchors.fill: parent
            color: "black"
        }

        // 1. The logo.
        PlayerBackgroundWidget { anchors.fill: parent }

        // 2. The film's image, darkened, until the film opens.
        Item {
            id: backgroundImage
            objectName: "backgroundImage"
            anchors.fill: parent
            visible: root.backgroundImageUrl.length > 0 && !root.isVideoInitialized
            Image {
                id: image
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                source: parent.visible ? root.backgroundImageUrl : ""
            }
            Rectangle {
                anchors.fill: parent
                color: "black"
                opacity: 0.5
            }
            ProgressBar {
                anchors.centerIn: parent
                width: 100
                visible: image.status === Image.Loading
                indeterminate: image.progress <= 0
                value: image.progress
            }
            Text {
                anchors.centerIn: parent
                visible: image.status === Image.Error
                text: "\ue000"
                font.family: AppTheme.iconFont
                font.pixelSize: 48
                color: "#F9FAFB"
            }
        }

        // 3. The film with the subtitles and the described word tips over it.
        VideoPlayerWidget {
            id: videoWidget
            objectName: "videoWidget"
            anchors.fill: parent
            uri: root.videoUri
            aspectRatio: root.displayVideoAspectRatio
            stretched: root.videoDisplayMode === "stretched"
            englishSubtitleWidget: englishLineComponent
            nativeSubtitleWidget: nativeLineComponent
            wordTipsWidget: wordTipsComponent
            followsOwnHover: false
            fullScreen: root.fullScreen
            // The word tips keep clear of the file button while the screen may show it.
            wordTipsEndInset: root.hasVideoUrl ? 0 : 76
            onShowControlsChanged: v => root.showControls = v
            onToggleFullScreenRequested: root.toggleFullScreen()
            onLeaveFullScreenRequested: root.setFullScreen(false)
        }
        // The panel below shows with the control bar and lies over the picture: the
        // pointer is followed here, above both, so resting on a panel button keeps
        // the bar (and so the panel) shown.
        ControlBarPointer { overlay: videoWidget.overlay }

        // 4. The file button while nothing plays and the route brought no film.
        PlayerSelectFileButton {
            objectName: "selectFileButton"
            visible: !root.isPlaying && !root.hasVideoUrl
            isOpen: root.showSelectFile
            closeText: Strings.close
            selectFileText: Strings.select_file
            onTap: root.showSelectFile = !root.showSelectFile
        }

        // 5. The learner's panel, with back and the film's title, set aside while the file
        // panel is open. Its buttons stand in the picture between the two lines, under the
        // back button.
        PlayerControlButtons {
            id: controlPanel
            objectName: "controlPanel"
            anchors.fill: parent
            visible: root.showControls && !root.showSelectFile
            spans: videoWidget.overlay.visible
                   ? [{ top: Math.max(48, videoWidget.overlay.nativeBandBottom), bottom: videoWidget.overlay.englishBandTop }]
                   : []
            isVideoInitialized: root.isVideoInitialized
            hasSubtitle: root.hasSubtitle
            playSpeed: root.playSpeed
            videoDisplayMode: root.videoDisplayMode
            hasBack: true
            movieTitle: root.movieTitle
            onBack: root.goBack()
            onForward: root.playerForward()
            onBackward: root.playerBackward()
            onNextSentence: root.goNextSubtitle()
            onPrevSentence: root.goPrevSubtitle()
            onRepeat: root.repeat()
            onTextToSpeech: root.speak()
            onConfig: DialogHelper.showCustom(delayDialog)
            onPlaySpeedChange: tenths => root.setPlaySpeed(tenths)
            onDisplayModeChange: root.toggleDisplayMode()
        }

        // 6. The file panel, with its film slot only; Escape closes it.
        EscapeTarget {
            active: root.showSelectFile
            onEscape: root.showSelectFile = false
        }
        Loader {
            anchors.fill: parent
            active: root.showSelectFile
            sourceComponent: PlayerSelectFileScreen {
                objectName: "selectPanel"
                hasEnglishSlot: false
                hasNativeSlot: false
                selectFileText: Strings.select_file
                onClose: root.showSelectFile = false
                onVideoSelected: path => root.openLocalFile(path)
            }
        }

        // 7. A drop anywhere while the panel is closed only opens it.
        DropArea {
            anchors.fill: parent
            enabled: !root.showSelectFile
            onDropped: root.showSelectFile = true
        }

        // 8. What is loading, or why the film could not be: under the panel's buttons while
        // they show (above them when there is no room below), so neither covers the other.
        Column {
            objectName: "loadingColumn"
            readonly property bool besideButtons: controlPanel.visible && controlPanel.hasButtons
            readonly property rect buttons: controlPanel.buttonsArea
            anchors.horizontalCenter: parent.horizontalCenter
            y: {
                if (!besideButtons)
                    return (parent.height - height) / 2
                const below = buttons.y + buttons.height + 16
                return below + height <= parent.height ? below : Math.max(0, buttons.y - 16 - height)
            }
            spacing: 12
            visible: root.isLoading || root.loadingMessage.length > 0
            BusyIndicator {
                objectName: "loadingCircle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 100
                height: 100
                visible: root.isLoading
                running: visible
            }
            Text {
                objectName: "loadingMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.loadingMessage
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 18
            }
        }

        // 9. Short messages (volume, "The End").
        LogMessage {
            objectName: "logMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 40
            message: root.logMessage
            trigger: root.logRefreshkey
        }
    }
}

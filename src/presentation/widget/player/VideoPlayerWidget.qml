import QtQuick
import Vesk

// The video surface of the catalogue player: one libmpv player drawn through
// the render API with the overlay above it. The screen calls
// state.initializeVideoPlayer(address) and listens to state's signals.
Item {
    id: root
    property url uri
    property bool hasUri: uri.toString().length > 0
    property real aspectRatio: 16 / 9
    // The picture fills the view's box at aspectRatio instead of keeping the film's own.
    property bool stretched: false
    property bool fullScreen: false
    property Component englishSubtitleWidget
    property Component nativeSubtitleWidget
    property Component wordTipsWidget
    // False when the screen follows the pointer itself (see ControlBarPointer).
    property bool followsOwnHover: true
    // Room the word tips leave at the end edge.
    property real wordTipsEndInset: 0
    readonly property alias state: playerState
    readonly property alias overlay: overlay
    readonly property alias videoItem: video
    signal doubleTap()
    signal showControlsChanged(bool visible)
    signal toggleFullScreenRequested()
    signal leaveFullScreenRequested()

    VideoPlayerWidgetState { id: playerState }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        visible: playerState.videoLoaded
        MpvVideoItem {
            id: video
            player: playerState.player
            keepAspect: !root.stretched
            anchors.centerIn: parent
            // "contain": the whole picture, letterboxed.
            readonly property real ratio: root.aspectRatio > 0 ? root.aspectRatio : 1
            width: Math.min(parent.width, parent.height * ratio)
            height: width / ratio
        }
    }

    // In the window a click shows or hides the control bar once no second
    // click follows, and a double click only plays or pauses; in full screen a
    // click plays or pauses and a double click only leaves full screen.
    PictureClicks {
        anchors.fill: parent
        controls: overlay
        fullScreen: root.fullScreen
        clickTogglesBar: true
        onPlayPauseRequested: {
            playerState.playPause()
            if (!root.fullScreen)
                root.doubleTap()
        }
        onToggleFullScreenRequested: root.toggleFullScreenRequested()
    }

    PlayerCustomControlView {
        id: overlay
        anchors.fill: parent
        // Without an address the overlay alone (a subtitle studied on its own);
        // with one, nothing until the medium is open.
        visible: playerState.videoLoaded || !root.hasUri
        player: playerState.player
        hasVideo: root.hasUri
        fullScreen: root.fullScreen
        englishSubtitleWidget: root.englishSubtitleWidget
        nativeSubtitleWidget: root.nativeSubtitleWidget
        wordTipsWidget: root.wordTipsWidget
        endInset: root.wordTipsEndInset
        followsOwnHover: root.followsOwnHover
        onShowControlsChanged: (v) => root.showControlsChanged(v)
        onToggleFullScreenRequested: root.toggleFullScreenRequested()
        onLeaveFullScreenRequested: root.leaveFullScreenRequested()
    }
}

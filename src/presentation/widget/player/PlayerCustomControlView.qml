import QtQuick
import Vesk

// The overlay drawn over the picture: the control bar with the player's
// keyboard map, the English subtitle at the bottom (raised while the bar
// shows), the native subtitle at the top and the word tips at the end edge.
Item {
    id: root
    property MpvPlayer player
    property bool hasVideo: false
    property bool fullScreen: false
    property Component englishSubtitleWidget
    property Component nativeSubtitleWidget
    property Component wordTipsWidget
    // The delay keys work only when the screen handles these signals.
    property bool hasEnglishSubtitleDelay: false
    property bool hasNativeSubtitleDelay: false
    property bool controlsVisible: false
    // Room kept free at the end edge beside the word tips (a button of the screen's there).
    property real endInset: 0
    // The bands the lines may take, in the overlay's coordinates: what must stay clear of
    // them (the learner's panel) uses these. Each keeps room for two lines whatever the cue
    // holds, and the English one for the raised place over the bar, so that nothing moves
    // from cue to cue or as the bar shows and hides; a taller cue or an open translation
    // strip widens them.
    readonly property real englishBandTop: height - 62
        - Math.max(2 * (englishMetrics.height + 4) + 8,
                   englishLine.item ? (englishLine.item.occupiedHeight !== undefined
                                       ? englishLine.item.occupiedHeight : englishLine.item.implicitHeight) : 0)
    readonly property real nativeBandBottom: Math.max(20 + 2 * nativeMetrics.height + 8,
                                                      nativeLine.item ? nativeLine.item.implicitHeight : 0)
    readonly property alias shortcuts: keyMap
    signal englishSubtitleDelay(bool increase)
    signal nativeSubtitleDelay(bool increase)
    signal showControlsChanged(bool visible)
    signal leaveFullScreenRequested()
    signal toggleFullScreenRequested()

    function toggleShowingControlsState() {
        if (controlBar.item)
            controlBar.item.toggleShowingControlsState()
    }
    function forceKeyFocus() { root.forceActiveFocus() }
    // False when the owner follows the pointer over a wider area and calls these.
    property bool followsOwnHover: true
    function pointerEntered() { if (controlBar.item) controlBar.item.pointerEntered() }
    function pointerMoved() { if (controlBar.item) controlBar.item.pointerMoved() }
    function pointerLeft() { if (controlBar.item) controlBar.item.pointerLeft() }

    focus: true
    Keys.onPressed: (event) => {
        event.accepted = keyMap.handleKey(event.key, event.modifiers, event.nativeScanCode, event.isAutoRepeat)
    }

    // The English words are 22 high, a word with a tip 24 with its bar; the native line 22.
    FontMetrics { id: englishMetrics; font.pixelSize: 24 }
    FontMetrics { id: nativeMetrics; font.pixelSize: 22 }

    PlayerShortcuts {
        id: keyMap
        player: root.player
        fullScreen: root.fullScreen
        englishDelayEnabled: root.hasEnglishSubtitleDelay
        nativeDelayEnabled: root.hasNativeSubtitleDelay
        onEnglishSubtitleDelay: (up) => root.englishSubtitleDelay(up)
        onNativeSubtitleDelay: (up) => root.nativeSubtitleDelay(up)
        onLeaveFullScreenRequested: root.leaveFullScreenRequested()
    }

    Loader {
        id: controlBar
        anchors.fill: parent
        active: root.hasVideo
        focus: true
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        sourceComponent: CustomVideoControls {
            objectName: "controlBar"
            player: root.player
            shortcuts: keyMap
            fullScreen: root.fullScreen
            followsOwnHover: root.followsOwnHover
            onToggleFullScreenRequested: root.toggleFullScreenRequested()
            onVisibilityChanged: (v) => {
                if (v === root.controlsVisible)
                    return
                root.controlsVisible = v
                root.showControlsChanged(v)
            }
        }
    }

    Loader {
        id: englishLine
        // The line's look-up popups hang from it. While one is open the line
        // keeps its place, so a bar that shows or hides does not move the popup
        // away from the pointer (an open popup takes the hover from the bar).
        readonly property bool holdsPlace: item !== null && item.holdsPlace === true
        property bool lifted: false
        Binding on lifted {
            when: !englishLine.holdsPlace
            value: root.controlsVisible
            restoreMode: Binding.RestoreNone
        }
        anchors { left: parent.left; leftMargin: 45; right: parent.right; bottom: parent.bottom
                  bottomMargin: englishLine.lifted ? 62 : 0 }
        sourceComponent: root.englishSubtitleWidget
    }
    Loader {
        id: nativeLine
        anchors { left: parent.left; leftMargin: 45; right: parent.right; top: parent.top }
        sourceComponent: root.nativeSubtitleWidget
    }
    Loader {
        anchors { right: parent.right; rightMargin: root.endInset; top: parent.top; bottom: parent.bottom }
        sourceComponent: root.wordTipsWidget
    }
}

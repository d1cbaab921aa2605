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
        anchors { left: parent.left; leftMargin: 45; right: parent.right; top: parent.top }
        sourceComponent: root.nativeSubtitleWidget
    }
    Loader {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        sourceComponent: root.wordTipsWidget
    }
}

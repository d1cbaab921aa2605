import QtQuick
import Vesk

// Clicks on a player's picture, as desktop players take them: a double click
// acts alone, and a click acts once the double-click interval has passed
// without a second one. In full screen both players take them alike: a click
// plays or pauses and a double click leaves full screen. In the window the
// local player does the same (its double click gives full screen); the
// catalogue player's click shows or hides the control bar there and its double
// click plays or pauses (clickTogglesBar).
// The picture clicked takes the keys back (a file dialog kept them).
Item {
    id: root
    // The player overlay: it takes the keys and shows or hides the control bar.
    property var controls: null
    property bool fullScreen: false
    property bool clickTogglesBar: false
    signal playPauseRequested()
    signal toggleFullScreenRequested()

    readonly property bool barInWindow: clickTogglesBar && !fullScreen

    TapHandler {
        onTapped: {
            if (root.controls)
                root.controls.forceKeyFocus()
            pictureTaps.tap(tapCount)
        }
    }
    PictureTaps {
        id: pictureTaps
        onSingleTap: {
            if (!root.barInWindow)
                root.playPauseRequested()
            else if (root.controls)
                root.controls.toggleShowingControlsState()
        }
        onDoubleTap: {
            if (root.barInWindow)
                root.playPauseRequested()
            else
                root.toggleFullScreenRequested()
        }
    }
}

import QtQuick
import Vesk

// Asks for a second back press before the page can be left. Only where a
// system back button exists (Android); on the desktop it is its child, unchanged.
FocusScope {
    id: root

    // The text of the note shown on the first back press.
    property string snackBarText: ""
    // The page uses its own back handling (local history) when this answers true.
    property var hasLocalHistory: function() { return false }
    default property alias child: holder.data
    readonly property bool guarding: Qt.platform.os === "android"
    // Asked by the page host before it pops: false while the back press is held back.
    function mayLeave() {
        if (!root.guarding || state.canLeave)
            return true
        state.backPressed(root.hasLocalHistory())
        return false
    }

    Keys.onBackPressed: function(event) {
        if (!root.guarding)
            return
        event.accepted = true
        if (root.mayLeave())
            GlobalProvider.router.back()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    DoubleBackToCloseAppState {
        id: state
        onShowNote: {
            SnackBarHelper.showPlain(root.snackBarText, noteTimer.interval)
            noteTimer.restart()
        }
    }
    // The note's own life time, so its closing is known without watching the messenger.
    Timer { id: noteTimer; interval: 3000; onTriggered: state.noteClosed() }
}

import QtQuick
import QtTest
import Vesk

Item {
    id: root
    width: 800
    height: 450

    CustomVideoControls { id: controls; anchors.fill: parent }

    TestCase {
        name: "VideoControls"
        when: windowShown

        // The seek bar's track: above the button row, moved 16 down onto its empty top.
        readonly property real seekBarY: root.height - 56 - 18 + 16

        function init() {
            // Long enough that a loaded machine never lets it run out between two steps.
            controls.controlsState.hideDelayMs = 1200
            mouseMove(root, 400, 100)
            tryCompare(controls.controlsState, "visible", true)
        }

        function cleanup() {
            mouseMove(root, 400, 100)
        }

        function test_pointerOverTheSeekBarKeepsTheBar() {
            mouseMove(root, 300, seekBarY)
            wait(50)
            verify(controls.controlsState.visible, "moving onto the seek bar is no leaving")
            mouseMove(root, 320, seekBarY)
            wait(250)
            // Each move over the seek bar restarts the delay: the bar goes no sooner
            // than the delay after the last one (a coarse timer may end up to 5% early).
            const moved = Date.now()
            mouseMove(root, 340, seekBarY)
            verify(controls.controlsState.visible)
            tryCompare(controls.controlsState, "visible", false, 10000)
            verify(Date.now() - moved >= 1140, "the bar went " + (Date.now() - moved) + " ms after the last move")
        }

        function test_aHeldSeekKeepsTheBarUntilReleased() {
            mouseMove(root, 300, seekBarY)
            mousePress(root, 300, seekBarY)
            wait(1800)
            verify(controls.controlsState.visible, "no hiding while the thumb is held")
            mouseRelease(root, 300, seekBarY)
            tryCompare(controls.controlsState, "visible", false, 3000)
        }
    }
}

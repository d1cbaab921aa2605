import QtQuick
import QtQuick.Controls
import Vesk

// The learner's side panel over the player: skips, sentence steps, repeat,
// reading aloud, the delay dialog, speed and display mode. Only the buttons
// take the pointer; hovering still reaches the video below.
Item {
    id: root
    property bool isVideoInitialized: false
    property bool hasSubtitle: false
    property int playSpeed: 10
    // VideoDisplayMode: "video_ratio" or "stretched".
    property string videoDisplayMode: "video_ratio"
    property bool hasBack: false
    property string movieTitle: ""
    // Where the buttons may stand, best first, each {top, bottom} in the panel's own
    // coordinates (the players give the picture's room between its two lines, and the room
    // under the picture): the first that holds them is taken, else the tallest. None: the
    // middle of the panel.
    property var spans: []
    readonly property var span: {
        let best = null
        for (let i = 0; i < spans.length; ++i) {
            const s = spans[i]
            if (s.bottom - s.top >= buttons.height)
                return s
            if (best === null || s.bottom - s.top > best.bottom - best.top)
                best = s
        }
        return best
    }
    // Where the buttons stand, for what must keep clear of them.
    readonly property rect buttonsArea: Qt.rect(buttons.x, buttons.y, buttons.width, buttons.height)
    readonly property bool hasButtons: rowWidth > 0
    // The shown buttons side by side.
    readonly property real rowWidth: {
        let w = 0
        for (let i = 0; i < buttons.children.length; ++i)
            if (buttons.children[i].visible)
                w += buttons.children[i].width
        return w
    }
    signal forward()
    signal backward()
    signal nextSentence()
    signal prevSentence()
    signal repeat()
    signal textToSpeech()
    signal config()
    signal displayModeChange()
    signal playSpeedChange(int tenths)
    signal back()

    // "1.2 x" for 12 tenths.
    function speedLabel(tenths) { return (tenths / 10).toFixed(1) + " x" }

    Row {
        visible: root.hasBack
        anchors { top: parent.top; left: parent.left }
        PlayerIconButton { objectName: "backButton"; glyph: "\ue5c4"; tip: "Back"; onClicked: root.back() }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "movieTitle"
            text: root.movieTitle
            // The title comes with the route (a deep link from any page).
            textFormat: Text.PlainText
            color: "#8AFFFFFF"
        }
    }

    // Each row of the wrap centred, in both layout directions. The sides narrow from 64
    // where that keeps the buttons in one row (the smallest windows).
    CentredFlow {
        id: buttons
        objectName: "panelButtons"
        readonly property real inset: Math.max(8, Math.min(64, (root.width - root.rowWidth) / 2))
        anchors { left: parent.left; right: parent.right; leftMargin: inset; rightMargin: inset }
        // Centred in the span; where it is too short, kept clear of what lies under it (the
        // English line, which the learner presses) rather than of what lies above.
        y: {
            const s = root.span
            let wanted = (root.height - height) / 2
            if (s !== null)
                wanted = s.bottom - s.top >= height ? s.top + (s.bottom - s.top - height) / 2 : s.bottom - height
            return Math.max(0, Math.min(root.height - height, wanted))
        }
        mirrored: LayoutMirroring.enabled
        spacing: 0
        PlayerIconButton { objectName: "forward"; tip: "Forward 5s"; glyph: "\ue058"; visible: root.isVideoInitialized; onClicked: root.forward() }
        PlayerIconButton { objectName: "backward"; tip: "Backward 5s"; glyph: "\ue05b"; visible: root.isVideoInitialized; onClicked: root.backward() }
        PlayerIconButton { objectName: "nextSentence"; tip: "Next sentence"; glyph: "\ue044"; visible: root.hasSubtitle; onClicked: root.nextSentence() }
        PlayerIconButton { objectName: "prevSentence"; tip: "Previous sentence"; glyph: "\ue045"; visible: root.hasSubtitle; onClicked: root.prevSentence() }
        PlayerIconButton { objectName: "repeat"; tip: "Repeat"; glyph: "\ue041"; visible: root.isVideoInitialized && root.hasSubtitle; onClicked: root.repeat() }
        PlayerIconButton { objectName: "textToSpeech"; tip: "Subtitle text to speech"; glyph: "\ue91f"; visible: root.hasSubtitle; onClicked: root.textToSpeech() }
        PlayerIconButton { objectName: "config"; tip: "Config"; glyph: "\ue8b8"; visible: root.isVideoInitialized && root.hasSubtitle; onClicked: root.config() }
        Column {
            objectName: "playSpeed"
            visible: root.isVideoInitialized
            width: 48; height: 92
            ToolTip.visible: speedHover.hovered
            ToolTip.delay: 2000
            ToolTip.text: "Play speed"
            HoverHandler { id: speedHover }
            PlayerIconButton { objectName: "speedUp"; height: 32; glyph: "\ue316"; glyphSize: 24; onClicked: root.playSpeedChange(root.playSpeed + 2) }
            Text {
                objectName: "speedLabel"
                width: 48; height: 28
                text: root.speedLabel(root.playSpeed)
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            PlayerIconButton { objectName: "speedDown"; height: 32; glyph: "\ue313"; glyphSize: 24; onClicked: root.playSpeedChange(root.playSpeed - 2) }
        }
        PlayerIconButton {
            objectName: "displayMode"
            tip: "Display mode"
            glyph: root.videoDisplayMode === "stretched" ? "\uea10" : "\ue85b"
            visible: root.isVideoInitialized
            onClicked: root.displayModeChange()
        }
    }
}

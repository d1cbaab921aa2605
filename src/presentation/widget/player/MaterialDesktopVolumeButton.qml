import QtQuick
import QtQuick.Controls
import Vesk

// Mute button with a slider that pops out while hovered; the wheel steps by 5.
Row {
    // Shared helpers of the bar (formatting, ratios, volume steps).
    MaterialDesktopVideoControlsState { id: fmt }
    id: root
    property MpvPlayer player
    readonly property real volume: player ? Math.max(0, Math.min(100, player.volume)) : 0
    property bool hover: hoverArea.containsMouse
    MaterialDesktopVolumeButtonState { id: muteState }

    MouseArea {
        id: hoverArea
        width: row.width; height: 48
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            if (!root.player) return
            const volume = fmt.wheelVolume(root.volume, wheel.angleDelta.y)
            if (volume !== root.volume)
                root.player.setVolume(volume)
        }
        Row {
            id: row
            PlayerIconButton {
                glyph: root.volume <= 0 ? "\ue04f" : (root.volume < 50 ? "\ue04d" : "\ue050")
                glyphSize: 22.4
                onClicked: if (root.player) root.player.setVolume(muteState.press(root.volume))
            }
            Item {
                width: hoverArea.containsMouse ? 82 : 12
                height: 48
                clip: true
                Behavior on width { NumberAnimation { duration: 150 } }
                Slider {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12; width: 52
                    from: 0; to: 100
                    value: root.volume
                    focusPolicy: Qt.NoFocus
                    opacity: hoverArea.containsMouse ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                    onMoved: { muteState.sliderMoved(); if (root.player) root.player.setVolume(value) }
                }
            }
        }
    }
}

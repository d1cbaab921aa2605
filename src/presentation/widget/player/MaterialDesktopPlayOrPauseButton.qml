import QtQuick
import Vesk

PlayerIconButton {
    property MpvPlayer player
    glyph: player && player.playing ? "\ue034" : "\ue037"
    glyphSize: 28 * 0.8
    onClicked: if (player) player.playOrPause()
}

import QtQuick
import Vesk

PlayerIconButton {
    property MpvPlayer player
    glyph: player && player.playing ? "\u275A\u275A" : "\u25B6"
    glyphSize: 28 * 0.8
    onClicked: if (player) player.playOrPause()
}

import QtQuick
import Vesk

// Shown only when the playlist holds two or more media.
PlayerIconButton {
    property MpvPlayer player
    visible: player !== null && player.playlistCount >= 2
    width: visible ? implicitWidth : 0
    glyph: "\ue044"
    onClicked: player.next()
}

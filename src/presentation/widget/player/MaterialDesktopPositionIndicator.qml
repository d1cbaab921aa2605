import QtQuick
import Vesk

Text {
    // Shared helpers of the bar (formatting, ratios, volume steps).
    MaterialDesktopVideoControlsState { id: fmt }
    property MpvPlayer player
    text: fmt.positionText(player ? player.position : 0, player ? player.duration : 0)
    color: "white"
    font.pixelSize: 12
    lineHeight: 1
    verticalAlignment: Text.AlignVCenter
    height: 48
}

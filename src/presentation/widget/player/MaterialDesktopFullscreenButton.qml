import QtQuick

PlayerIconButton {
    property bool fullScreen: false
    signal toggleFullScreen()
    glyph: fullScreen ? "\ue5d1" : "\ue5d0"
    glyphSize: 28 * 0.8
    onClicked: toggleFullScreen()
}

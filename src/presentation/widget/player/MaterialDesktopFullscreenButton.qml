import QtQuick

PlayerIconButton {
    property bool fullScreen: false
    signal toggleFullScreen()
    glyph: fullScreen ? "\u2199" : "\u26F6"
    glyphSize: 28 * 0.8
    onClicked: toggleFullScreen()
}

pragma Singleton
import QtQuick

// The dark Material 3 scheme the application always uses, with the roles the
// shell needs beyond the listed ones taken from the same tonal palette.
QtObject {
    readonly property color primary: "#9DD676"
    readonly property color onPrimary: "#153800"
    readonly property color primaryContainer: "#225100"
    readonly property color onPrimaryContainer: "#B8F38F"
    readonly property color secondary: "#BDCBAF"
    readonly property color onSecondary: "#283420"
    readonly property color secondaryContainer: "#3E4A35"
    readonly property color onSecondaryContainer: "#D9E7CA"
    readonly property color tertiary: "#A0CFCF"
    readonly property color error: "#FFB4AB"
    readonly property color surface: "#20251C"
    readonly property color onSurface: "#E3E3DC"
    readonly property color surfaceVariant: "#43483E"
    readonly property color onSurfaceVariant: "#C3C8BB"
    readonly property color background: "#1A1C18"
    readonly property color onBackground: "#E3E3DC"
    readonly property color outline: "#8E9286"
    readonly property color canvas: background
    readonly property color panel: "#272C23"

    readonly property string iconFont: "Material Icons"
    readonly property string logoFont: "DejaVu Sans"
}

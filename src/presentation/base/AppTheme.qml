pragma Singleton
import QtQuick
import Vesk

// The application's one theme: the two colour schemes, of which the dark one is
// always used, with its roles also as properties (AppTheme.surface), and the fonts.
// Roles beyond the listed ones come from the same tonal palette.
QtObject {
    id: root
    readonly property var light: ({
        primary: "#386A17", onPrimary: "#FFFFFF", primaryContainer: "#B8F38F", onPrimaryContainer: "#0A2100",
        secondary: "#56624B", onSecondary: "#FFFFFF", secondaryContainer: "#DAE7CA", onSecondaryContainer: "#141E0C",
        tertiary: "#386666", error: "#BA1A1A",
        surface: "#F2F5E9", onSurface: "#1A1C18", surfaceVariant: "#DFE4D7", onSurfaceVariant: "#43483E",
        background: "#FDFDF5", onBackground: "#1A1C18", outline: "#74796D",
        canvas: "#FDFDF5", panel: "#E8ECDF"
    })
    readonly property var dark: ({
        primary: "#9DD676", onPrimary: "#153800", primaryContainer: "#225100", onPrimaryContainer: "#B8F38F",
        secondary: "#BDCBAF", onSecondary: "#283420", secondaryContainer: "#3E4A35", onSecondaryContainer: "#D9E7CA",
        tertiary: "#A0CFCF", error: "#FFB4AB",
        surface: "#20251C", onSurface: "#E3E3DC", surfaceVariant: "#43483E", onSurfaceVariant: "#C3C8BB",
        background: "#1A1C18", onBackground: "#E3E3DC", outline: "#8E9286",
        canvas: "#1A1C18", panel: "#272C23"
    })
    readonly property var colors: dark

    readonly property color primary: colors.primary
    readonly property color primaryContainer: colors.primaryContainer
    readonly property color secondary: colors.secondary
    readonly property color secondaryContainer: colors.secondaryContainer
    readonly property color tertiary: colors.tertiary
    readonly property color error: colors.error
    readonly property color surface: colors.surface
    readonly property color surfaceVariant: colors.surfaceVariant
    readonly property color background: colors.background
    readonly property color outline: colors.outline

    // The roles drawn on the others. A declared property "onX" beside a property
    // "x" is read as x's signal handler, its value dropped (the role read as
    // black), so these are held by an object of their own and aliased.
    readonly property QtObject drawnOn: QtObject {
        id: drawnOn
        readonly property color primary: root.colors.onPrimary
        readonly property color primaryContainer: root.colors.onPrimaryContainer
        readonly property color secondary: root.colors.onSecondary
        readonly property color secondaryContainer: root.colors.onSecondaryContainer
        readonly property color surface: root.colors.onSurface
        readonly property color surfaceVariant: root.colors.onSurfaceVariant
        readonly property color background: root.colors.onBackground
    }
    readonly property alias onPrimary: drawnOn.primary
    readonly property alias onPrimaryContainer: drawnOn.primaryContainer
    readonly property alias onSecondary: drawnOn.secondary
    readonly property alias onSecondaryContainer: drawnOn.secondaryContainer
    readonly property alias onSurface: drawnOn.surface
    readonly property alias onSurfaceVariant: drawnOn.surfaceVariant
    readonly property alias onBackground: drawnOn.background
    // The panels' default colour (the theme's canvas) and a raised panel.
    readonly property color canvas: colors.canvas
    readonly property color panel: colors.panel

    // The application's family names; each falls back to the shipped Persian font.
    readonly property string fontFamily: "MohrRounded"
    // The application's name in the title bar and the about screen.
    readonly property string logoFont: AppConstants.LOGO_FONT
    readonly property string iconFont: Icons.filledFamily
    // Smooth-cornered buttons.
    readonly property real buttonRadius: 10
}

pragma Singleton
import QtQuick
import Vesk

// The two colour schemes; the application always uses the dark one.
QtObject {
    readonly property var light: ({
        primary: "#386A17", onPrimary: "#FFFFFF", primaryContainer: "#B8F38F",
        secondary: "#56624B", tertiary: "#386666", error: "#BA1A1A",
        surface: "#F2F5E9", onSurface: "#1A1C18", background: "#FDFDF5", outline: "#74796D"
    })
    readonly property var dark: ({
        primary: "#9DD676", onPrimary: "#153800", primaryContainer: "#225100",
        secondary: "#BDCBAF", tertiary: "#A0CFCF", error: "#FFB4AB",
        surface: "#20251C", onSurface: "#E3E3DC", background: "#1A1C18", outline: "#8E9286"
    })
    readonly property var colors: dark
    // The application's family names; each falls back to the shipped Vazirmatn.
    readonly property string fontFamily: "MohrRounded"
    readonly property string logoFont: AppConstants.LOGO_FONT
    // Smooth-cornered buttons.
    readonly property real buttonRadius: 10
}

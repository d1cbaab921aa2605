#pragma once

// Header-only process-wide values, readable from every layer.

#include <QColor>
#include <QString>

// The colours of one theme (ARGB).
struct ColorScheme
{
    QColor primary, onPrimary, primaryContainer, secondary, tertiary, error,
        surface, onSurface, background, outline;

    static ColorScheme light()
    {
        return {QColor::fromRgba(0xFF386A17), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFB8F38F),
                QColor::fromRgba(0xFF56624B), QColor::fromRgba(0xFF386666), QColor::fromRgba(0xFFBA1A1A),
                QColor::fromRgba(0xFFF2F5E9), QColor::fromRgba(0xFF1A1C18), QColor::fromRgba(0xFFFDFDF5),
                QColor::fromRgba(0xFF74796D)};
    }
    static ColorScheme dark()
    {
        return {QColor::fromRgba(0xFF9DD676), QColor::fromRgba(0xFF153800), QColor::fromRgba(0xFF225100),
                QColor::fromRgba(0xFFBDCBAF), QColor::fromRgba(0xFFA0CFCF), QColor::fromRgba(0xFFFFB4AB),
                QColor::fromRgba(0xFF20251C), QColor::fromRgba(0xFFE3E3DC), QColor::fromRgba(0xFF1A1C18),
                QColor::fromRgba(0xFF8E9286)};
    }
};

struct Constants
{
    // Set to 2 (desktop) by the start-up sequence.
    static inline int PLATFORM_TYPE = 0;
    // The scheme of the current theme; the application always uses the dark one.
    static inline ColorScheme COLOR_SCHEME = ColorScheme::dark();
    // Family of the logo font (Mochiy Pop One, shipped with the program); filled
    // when the fonts are loaded at start-up, "Mochiy Pop One" until then.
    static inline QString LOGO_FONT = QStringLiteral("Mochiy Pop One");
};

// True for the desktop build; set by the start-up sequence.
inline bool isDesktopApp = false;
// The window is in full screen (the title bar and the local-file player set it).
inline bool IS_FULLSCREEN = false;

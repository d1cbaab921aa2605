#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The icons the screens name by code point, each with the glyph drawn for it.
// The screens' code points are those of three icon fonts: an outline font, its
// filled ("bold") twin, and a second font for the facts of the item details.
// All three are drawn with Material Icons: the outline and the second font with
// its outlined style, the bold font with its filled style. Glyphs that the QML
// writes out as they stand ("\ue5cd") are Material Icons' own code points and
// are drawn with the filled style.
namespace AppIcons {

enum class Font { Outline, Bold, Second };

struct Icon
{
    int code;            // the code point the screen names
    Font font;           // the screen's icon font of that code point
    const char *meaning; // what it stands for on that screen
    char32_t glyph;      // the Material Icons code point drawn for it
};

// One row per code point.
const QList<Icon> &table();
// The code point's row; null when the table has none.
const Icon *find(int code);

// The filled style: a system font of the Debian package.
QString filledFamily();
// Whether the filled style's family is there to draw with (UI thread, once the fonts are loaded).
bool filledLoaded();
// The outlined style ships beside the program (assets/fonts/icons, from npm);
// when it is not there the filled style draws the same code points.
QString outlinedFamily();
bool outlinedLoaded();
QString familyOf(Font font);

// What a code point is drawn with; both empty for a code not in the table.
QString glyphText(int code);
QString family(int code);

// The folder of the shipped icon fonts, below the fonts folder.
QString fontsDir(const QString &fontsDir);
// Registers one shipped icon font (UI thread); returns the families it brought.
QStringList addFont(const QByteArray &data);

} // namespace AppIcons

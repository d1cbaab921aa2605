#include "presentation/resource/app_icons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

// Every icon the screens ask for is drawn by a font the program really loads:
// the code points the QML names go through the icon table to a glyph of the
// table's font, and the glyphs written out as they stand are the filled
// style's. A missing glyph draws an empty box, or worse a letter of a text font
// that stands in for the icon font (the details page's code points lie among
// Arabic presentation forms).
namespace {

const QString kIconFonts = QStringLiteral(VESK_BINARY_DIR "/bin/assets/fonts/icons");

struct Use
{
    QString where; // file:line
    uint value;
};

void loadShippedIconFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const QDir dir(kIconFonts);
    for (const QString &name : dir.entryList({QStringLiteral("*.woff"), QStringLiteral("*.ttf")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            AppIcons::addFont(f.readAll());
    }
}

QStringList sourceFiles(const QStringList &patterns)
{
    QStringList out;
    QDirIterator it(QStringLiteral(VESK_SOURCE_DIR "/src"), patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next());
    out.sort();
    return out;
}

// Reads the icons asked for: in QML, numbers of the code-point range on a line
// about an icon (code, icon, glyph) are code points of the icon table; in QML
// and C++, "\uXXXX" escapes of the private-use area are glyphs as they stand.
struct Scan
{
    QList<Use> codes;
    QList<Use> glyphs;
    QStringList bypasses; // code points turned into text without the table
};

Scan scanSources()
{
    static const QRegularExpression iconLine(QStringLiteral("code|icon|glyph"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("(?<![\\w.#])(\\d{5})(?![\\w.])"));
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    Scan scan;
    const QString root = QStringLiteral(VESK_SOURCE_DIR "/");
    for (const QString &path : sourceFiles({QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
        if (path.endsWith(QLatin1String("/resource/app_icons.cpp")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const bool qml = path.endsWith(QLatin1String(".qml"));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            const QString where = QString(path).remove(root) + QLatin1Char(':') + QString::number(i + 1);
            for (auto m = escape.globalMatch(line); m.hasNext();) {
                const uint value = m.next().captured(1).toUInt(nullptr, 16);
                if (value >= 0xE000 && value <= 0xF8FF)
                    scan.glyphs.append({where, value});
            }
            if (!qml)
                continue;
            // A code point turned into text here is drawn as it stands, in the
            // filled style, and not through the table.
            const bool bypass = line.contains(QLatin1String("fromCodePoint"));
            if (bypass)
                scan.bypasses.append(where);
            if (!bypass && !iconLine.match(line).hasMatch())
                continue;
            for (auto m = number.globalMatch(line); m.hasNext();) {
                const uint value = m.next().captured(1).toUInt();
                if (value >= 0xE000 && value <= 0xFFFF)
                    (bypass ? scan.glyphs : scan.codes).append({where, value});
            }
        }
    }
    return scan;
}

// Empty when the family itself is loaded and draws the glyph; else why not.
QString whyNotDrawn(const QString &family, uint glyph)
{
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    if (!raw.isValid() || raw.familyName() != family)
        return QStringLiteral("the font \"%1\" is not loaded (\"%2\" stands in)").arg(family, raw.familyName());
    if (!raw.supportsCharacter(glyph))
        return QStringLiteral("\"%1\" has no glyph U+%2").arg(family).arg(glyph, 4, 16, QLatin1Char('0'));
    const char32_t c = glyph;
    const QList<quint32> indexes = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
    if (indexes.isEmpty() || indexes.first() == 0 || raw.pathForGlyph(indexes.first()).isEmpty())
        return QStringLiteral("\"%1\" draws nothing for U+%2").arg(family).arg(glyph, 4, 16, QLatin1Char('0'));
    return {};
}

} // namespace

TEST(IconGlyphs, EveryIconTheScreensAskForIsDrawnByALoadedFont)
{
    loadShippedIconFonts();
    const Scan scan = scanSources();
    // A scan that finds nothing would pass for the wrong reason.
    ASSERT_GT(scan.codes.size(), 30);
    ASSERT_GT(scan.glyphs.size(), 30);

    QSet<int> asked;
    for (const Use &use : scan.codes) {
        asked.insert(int(use.value));
        const AppIcons::Icon *icon = AppIcons::find(int(use.value));
        if (!icon) {
            ADD_FAILURE() << use.where.toStdString() << " asks for icon " << use.value << ", which the icon table lacks";
            continue;
        }
        const QString why = whyNotDrawn(AppIcons::familyOf(icon->font), icon->glyph);
        EXPECT_TRUE(why.isEmpty()) << use.where.toStdString() << ": icon " << use.value << " (" << icon->meaning
                                   << "): " << why.toStdString();
    }
    for (const Use &use : scan.glyphs) {
        const QString why = whyNotDrawn(AppIcons::filledFamily(), use.value);
        EXPECT_TRUE(why.isEmpty()) << use.where.toStdString() << ": " << why.toStdString();
    }
    for (const QString &where : scan.bypasses)
        ADD_FAILURE() << where.toStdString() << " turns a code point into text itself; VeskIcon's code goes through the icon table";

    // Every row is drawable and asked for by some screen.
    for (const AppIcons::Icon &icon : AppIcons::table()) {
        const QString why = whyNotDrawn(AppIcons::familyOf(icon.font), icon.glyph);
        EXPECT_TRUE(why.isEmpty()) << "icon " << icon.code << " (" << icon.meaning << "): " << why.toStdString();
        EXPECT_TRUE(asked.contains(icon.code)) << "no screen asks for icon " << icon.code << " (" << icon.meaning << ")";
    }
}

// Without it every outline icon is drawn filled: the suite fails, as for every font the program ships.
TEST(IconGlyphs, TheOutlinedStyleIsShippedBesideTheProgram)
{
    loadShippedIconFonts();
    ASSERT_TRUE(QFile::exists(kIconFonts + QStringLiteral("/material-icons-outlined.woff")))
        << "the set-up could not fetch the outlined icon font (" << kIconFonts.toStdString()
        << " has no material-icons-outlined.woff): the outline icons are drawn in the filled style";
    EXPECT_TRUE(AppIcons::outlinedLoaded());
    EXPECT_TRUE(AppIcons::filledLoaded()) << "the filled style (Debian's fonts-material-design-icons-iconfont)";
    EXPECT_EQ(AppIcons::outlinedFamily(), QStringLiteral("Material Icons Outlined"));
    EXPECT_EQ(AppIcons::familyOf(AppIcons::Font::Second), AppIcons::outlinedFamily());
    EXPECT_EQ(AppIcons::familyOf(AppIcons::Font::Bold), AppIcons::filledFamily());
}

// Every font the set-up fetches stands beside the program and is the font it is named for: one
// that is missing draws the Persian text, the logo or the outline icons in another font.
TEST(ShippedFonts, EveryFontTheSetUpFetchesStandsBesideTheProgram)
{
    const QString fonts = QStringLiteral(VESK_BINARY_DIR "/bin/assets/fonts/");
    const struct
    {
        const char *file;
        const char *family;
        const char *without;
    } shipped[] = {
        {"Vazirmatn-Regular.ttf", "Vazirmatn", "the Persian text is drawn in the system fonts"},
        {"mochiy-pop-one-latin-400-normal.woff", "Mochiy Pop One", "the logo is drawn in the system font"},
        {"icons/material-icons-outlined.woff", "Material Icons Outlined", "the outline icons are drawn filled"},
    };
    for (const auto &font : shipped) {
        QFile file(fonts + QLatin1String(font.file));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << font.file << " is not in " << fonts.toStdString()
                          << " (the set-up could not fetch it): " << font.without;
            continue;
        }
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        EXPECT_TRUE(id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(font.family)))
            << font.file << " is not the font \"" << font.family << "\"";
    }
}

/*
 * Turns the code points that screens use into the Material Icons glyph and font family that draw
 * them. A lookup finds the code's row, makes text of its glyph and maps its font kind to a family
 * name; a code without a row gives empty strings. The outlined family depends on a flag set by
 * addFont, so the fonts are to be registered before screens ask for families.
 */
#include "app_icons.h"

#include <QDir>
#include <QFontDatabase>

namespace AppIcons {

namespace {

// Both names are compared with the family names the font database reports, so they must match
// those inside the font files exactly.
const QString kFilled = QStringLiteral("Material Icons");
const QString kOutlined = QStringLiteral("Material Icons Outlined");
// Set by addFont when the outlined family arrives, and not cleared again afterwards.
bool g_outlinedLoaded = false;

} // namespace

// Built on the first call and kept until the program ends, so the row pointers that find returns
// stay valid. The screen's code and the drawn glyph are separate numbers: 59776 is 0xe980 but is
// drawn as 0xe5d3. Several codes may share a glyph, as 60430 and 65043 both draw 0xe838.
const QList<Icon> &table()
{
    // The glyphs are Material Icons code points; the name beside each is its
    // name in that set.
    static const QList<Icon> icons = {
        // The catalogue home.
        {59776, Font::Outline, "a row's more button", 0xe5d3},      // more_horiz
        {60519, Font::Outline, "films (row title; a movie-source address)", 0xe02c}, // movie
        {60513, Font::Outline, "series (row title)", 0xe639},       // live_tv
        {60232, Font::Outline, "music (row title)", 0xe405},        // music_note
        {59752, Font::Outline, "stories (row title)", 0xe666},      // auto_stories
        {60036, Font::Outline, "demos (row title)", 0xf06a},        // smart_display
        // The catalogue card.
        {60430, Font::Outline, "score", 0xe838},                    // star
        {59846, Font::Outline, "duration", 0xe8b5},                 // schedule
        {60061, Font::Outline, "content kind", 0xe574},             // category
        {60033, Font::Outline, "film rating", 0xe9e0},              // shield
        // The item details' subtitle buttons.
        {60277, Font::Outline, "view with this subtitle", 0xe048},  // subtitles
        // The item details' facts and the actors' fallback picture.
        {65043, Font::Second, "score", 0xe838},                     // star
        {64649, Font::Second, "countries", 0xe80b},                 // public
        {64720, Font::Second, "language", 0xe8e2},                  // translate
        {64934, Font::Second, "director", 0xe04b},                  // videocam
        {64372, Font::Second, "content kind", 0xe574},              // category
        {64645, Font::Second, "film rating", 0xe9e0},               // shield
        {64459, Font::Second, "duration", 0xe8b5},                  // schedule
        {64405, Font::Second, "year released", 0xe935},             // calendar_today
        {64441, Font::Second, "genres", 0xea66},                    // theater_comedy
        {65110, Font::Second, "an actor without a picture", 0xe7fd}, // person
        // The account pages and the account screen.
        {60014, Font::Outline, "name", 0xe7fd},                     // person
        {60425, Font::Outline, "mobile number or e-mail address", 0xe0d0}, // contact_mail
        {59974, Font::Outline, "password hidden", 0xe8f5},          // visibility_off
        {59975, Font::Outline, "password shown", 0xe8f4},           // visibility
        {60016, Font::Bold, "the account's avatar", 0xe7fd},        // person
        {60137, Font::Outline, "log out", 0xe9ba},                  // logout
        {60453, Font::Outline, "the presenter panel", 0xebcb},      // handshake
        // The presenter panel.
        {59816, Font::Outline, "transactions", 0xef6e},             // receipt_long
        {59868, Font::Outline, "income not yet paid out", 0xe850},  // account_balance_wallet
        {60505, Font::Outline, "display name", 0xea67},             // badge
        {59824, Font::Outline, "bank account number", 0xe870},      // credit_card
        {60506, Font::Outline, "account holder", 0xe851},           // account_box
        {60196, Font::Outline, "phone number", 0xe0b0},             // call
        {60102, Font::Outline, "referral or discount code", 0xe54e}, // local_offer
        {59882, Font::Outline, "copy", 0xe14d},                     // content_copy
        {60044, Font::Outline, "the presenter's share", 0xe6c4},    // pie_chart
        {60034, Font::Outline, "the customer's discount", 0xebc9},  // discount
    };
    return icons;
}

const Icon *find(int code)
{
    // A linear search that stops at the first match, so a second row with the same code would
    // never be reached.
    for (const Icon &icon : table())
        if (icon.code == code)
            return &icon;
    return nullptr;
}

QString filledFamily() { return kFilled; }

// Asks the font database on each call, so an installed system font counts too. The outlined style
// instead counts once addFont has registered it.
bool filledLoaded() { return QFontDatabase::hasFamily(kFilled); }

// Worked out on each call: the same question gives the filled family before addFont has brought
// the outlined one, and the outlined family after it.
QString outlinedFamily() { return g_outlinedLoaded ? kOutlined : kFilled; }

bool outlinedLoaded() { return g_outlinedLoaded; }

// Outline and Second share the outlined family. Code 60016 is Bold and gets the filled person
// glyph, while 60014 is Outline and gets the same glyph outlined.
QString familyOf(Font font) { return font == Font::Bold ? filledFamily() : outlinedFamily(); }

QString glyphText(int code)
{
    const Icon *icon = find(code);
    // The length of 1 is needed because the glyph is a single char32_t with no terminating zero.
    // Code 60430 gives a string holding just U+E838.
    return icon ? QString::fromUcs4(&icon->glyph, 1) : QString();
}

QString family(int code)
{
    const Icon *icon = find(code);
    return icon ? familyOf(icon->font) : QString();
}

// Joins the path without checking that the folder exists: "fonts" gives "fonts/icons".
QString fontsDir(const QString &fontsDir) { return QDir(fontsDir).filePath(QStringLiteral("icons")); }

QStringList addFont(const QByteArray &data)
{
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // Qt answers -1 for data it cannot load; the empty list tells the caller so, and the flag
    // keeps its value.
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // One font file may bring several families, so the whole list is searched. Other families
    // leave the flag alone.
    if (families.contains(kOutlined))
        g_outlinedLoaded = true;
    return families;
}

} // namespace AppIcons

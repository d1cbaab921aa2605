#pragma once

// Whether each text and icon of the window stands out from what is drawn under it: the texts
// (Text, TextInput, TextEdit, a field's placeholder, an icon font's glyph, an outlined glyph) that
// show, each with its own resolved colour against the colour the window's picture holds around it,
// measured as WCAG's contrast ratio. Text needs 4.5:1; large text (24 px, or 18.7 px bold) and
// icons 3:1. Controls that are switched off are passed over, as the guidelines do.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace contrast {

// WCAG's relative luminance of an sRGB colour.
inline double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `under` seen through `alpha` of `top`.
inline QRgb blend(QRgb top, QRgb under, double alpha)
{
    const auto mix = [alpha](int t, int u) { return int(std::lround(t * alpha + u * (1 - alpha))); };
    return qRgb(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)), mix(qBlue(top), qBlue(under)));
}

inline bool close(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QString hex(QRgb c) { return QColor(c).name(QColor::HexRgb).toUpper(); }

// One text as drawn: where it shows in the window, its colour and how much of it comes through
// (its alpha and its items' opacities), and the ratio it needs.
struct DrawnText
{
    const QQuickItem *item = nullptr;
    QString what;
    QRectF box;
    QRgb colour = 0;
    double alpha = 1;
    double needed = 4.5;
    bool icon = false;
};

// Glyphs of the icon fonts lie in Unicode's private use area.
inline bool isIconText(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty()
           && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF; });
}

inline double pixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

// Where an item is named in a message: its nearest name (its own or an ancestor's), its kind and text.
inline QString describe(const QQuickItem *item, const QString &text)
{
    QString name;
    for (const QQuickItem *p = item; p && name.isEmpty(); p = p->parentItem())
        name = p->objectName();
    const QString kind = QString::fromLatin1(item->metaObject()->className()).section(QLatin1String("_QML"), 0, 0);
    const QString shown = isIconText(text)
                              ? QStringLiteral("U+%1").arg(text.trimmed().at(0).unicode(), 4, 16, QLatin1Char('0'))
                              : QLatin1Char('"') + text.simplified().left(30) + QLatin1Char('"');
    return (name.isEmpty() ? QString() : name + QStringLiteral(" > ")) + kind + QLatin1Char(' ') + shown;
}

// Every text under `item` that shows: visible, not faded out, inside the clipping items above it
// and the window, and not switched off.
inline void collect(QQuickItem *item, QRectF clip, double opacity, QList<DrawnText> &out)
{
    if (!item->isVisible())
        return;
    opacity *= item->opacity();
    if (opacity < 0.02)
        return;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->clip())
        clip &= box;
    if (clip.isEmpty())
        return;
    const bool input = item->inherits("QQuickTextInput");
    const bool text = input || item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
    const bool outline = item->inherits("OutlineText");
    if ((text || outline) && item->isEnabled()) {
        QString shown = item->property(input ? "displayText" : "text").toString();
        // Rich text: its words, not its tags.
        if (item->inherits("QQuickTextEdit") || (item->inherits("QQuickText") && item->property("textFormat").toInt() == 1))
            shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        const QColor colour = item->property(outline ? "strokeColor" : "color").value<QColor>();
        const QRectF seen = box & clip;
        if (!shown.trimmed().isEmpty() && colour.alphaF() * opacity >= 0.02 && seen.width() >= 2 && seen.height() >= 2) {
            DrawnText t;
            t.item = item;
            t.what = describe(item, shown);
            t.box = seen;
            t.colour = colour.rgb();
            t.alpha = colour.alphaF() * opacity;
            if (outline || isIconText(shown)) {
                t.icon = true;
                t.needed = 3.0;
            } else {
                const QFont font = item->property("font").value<QFont>();
                const double px = pixelSizeOf(font);
                t.needed = px >= 24 || (font.weight() >= QFont::DemiBold && px >= 18.66) ? 3.0 : 4.5;
            }
            out << t;
        }
    }
    for (QQuickItem *child : item->childItems())
        collect(child, clip, opacity, out);
}

// The colour drawn under a text: the most common colour of the picture over its box (and a
// little around it), leaving out the text's own colour; the mean of the pixels of that colour.
// Colours are counted in bins of 8 levels, so a gradient's neighbouring shades count together.
// Only an icon's glyph may fill its box: a text's most common colour near its own is a ground it
// cannot be read on, not its ink.
inline QRgb backgroundUnder(const QImage &image, const QRect &area, QRgb textColour, double alpha, bool icon = true)
{
    const QRect r = area.intersected(image.rect());
    const auto binOf = [](QRgb p) { return qRgb(qRed(p) >> 3, qGreen(p) >> 3, qBlue(p) >> 3); };
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[binOf(image.pixel(x, y))];
    QList<QPair<int, QRgb>> bins;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        bins.append({it.value(), it.key()});
    std::sort(bins.begin(), bins.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const auto meanOf = [&](QRgb bin) {
        qint64 red = 0, green = 0, blue = 0, n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (binOf(p) == bin)
                    red += qRed(p), green += qGreen(p), blue += qBlue(p), ++n;
            }
        return n ? qRgb(int(red / n), int(green / n), int(blue / n)) : bin;
    };
    for (const auto &bin : bins) {
        const QRgb candidate = meanOf(bin.second);
        // A glyph that fills most of its box (a bold icon) is passed over for what lies around it.
        if (!icon || !close(candidate, blend(textColour, candidate, alpha), 12))
            return candidate;
    }
    return bins.isEmpty() ? textColour : meanOf(bins.first().second);
}

inline bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// The texts under `root` whose contrast with what the picture `image` of `window` shows under
// them falls short, one line each; `measured` counts the texts looked at. What lies under one of
// `covers` (a snack bar over the page) is hidden, and only the cover's own texts are looked at.
inline QStringList faults(QQuickWindow *window, const QImage &image, QQuickItem *root, int *measured = nullptr,
                          const QList<const QQuickItem *> &covers = {})
{
    QList<DrawnText> found, texts;
    collect(root, QRectF(0, 0, window->width(), window->height()), 1.0, found);
    for (const DrawnText &t : found) {
        const bool hidden = std::any_of(covers.cbegin(), covers.cend(), [&](const QQuickItem *cover) {
            return !within(t.item, cover) && cover->mapRectToScene(QRectF(0, 0, cover->width(), cover->height())).intersects(t.box);
        });
        if (!hidden)
            texts << t;
    }
    const double scale = window->width() > 0 ? double(image.width()) / window->width() : 1.0;
    QStringList out;
    for (const DrawnText &t : texts) {
        const QRectF scaled(t.box.x() * scale, t.box.y() * scale, t.box.width() * scale, t.box.height() * scale);
        const QRgb under = backgroundUnder(image, scaled.toAlignedRect().adjusted(-2, -2, 2, 2), t.colour, t.alpha, t.icon);
        const QRgb drawn = blend(t.colour, under, t.alpha);
        const double r = ratio(drawn, under);
        if (r + 1e-9 < t.needed)
            out << QStringLiteral("%1 at %2,%3: %4 on %5 is %6:1, needs %7:1")
                       .arg(t.what)
                       .arg(int(t.box.x()))
                       .arg(int(t.box.y()))
                       .arg(hex(drawn), hex(under))
                       .arg(r, 0, 'f', 2)
                       .arg(t.needed, 0, 'f', 1);
    }
    if (measured)
        *measured = int(texts.size());
    return out;
}

} // namespace contrast

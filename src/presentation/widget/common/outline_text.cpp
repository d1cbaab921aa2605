/*
 * Draws one line of text as a glyph path, centred in the item, with a fill and an outline over it.
 * Each setter stores its value, emits changed() and calls relayout(), which renews the implicit
 * size and asks for a repaint; paint() then builds the path from the current fields. Both measure
 * with font(), so the size and the drawing agree.
 */
#include "widget/common/outline_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

OutlineText::OutlineText(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    relayout();
}

QFont OutlineText::font() const
{
    QFont f;
    if (!_fontFamily.isEmpty())
        f.setFamily(_fontFamily);
    // Rounded and kept at 1 or more, since QFont takes only positive pixel sizes: 14.5 gives 15,
    // 0.3 gives 1.
    f.setPixelSize(qMax(1, qRound(_fontSize)));
    f.setWeight(QFont::Weight(qBound(1, _fontWeight, 1000)));
    return f;
}

void OutlineText::relayout()
{
    const QFontMetricsF fm(font());
    // A full stroke width on each side, though the pen reaches only half its width beyond the
    // glyph edge. An advance of 40 with a stroke of 2 gives an implicit width of 44.
    const qreal pad = _strokeWidth;
    setImplicitWidth(fm.horizontalAdvance(_text) + 2 * pad);
    setImplicitHeight(fm.height() + 2 * pad);
    // Needed for changes that leave the size alone, such as a colour, which would otherwise not be
    // redrawn.
    update();
}

void OutlineText::paint(QPainter *painter)
{
    if (_text.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont f = font();
    const QFontMetricsF fm(f);
    QPainterPath path;
    const qreal x = (width() - fm.horizontalAdvance(_text)) / 2;
    // addText() places the baseline, not the top, hence the ascent: height 24, font height 20 and
    // ascent 16 give 2 + 16 = 18.
    const qreal y = (height() - fm.height()) / 2 + fm.ascent();
    path.addText(QPointF(x, y), f, _text);
    // Fill first, stroke over it, as two layers of the same text.
    painter->fillPath(path, _fillColor);
    if (_strokeWidth > 0) {
        QPen pen(_strokeColor, _strokeWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->strokePath(path, pen);
    }
}

// The equality test stops a binding that writes the same value from signalling or repainting.
// changed() goes out before relayout(), so its handlers still read the former implicit size.
#define VESK_SETTER(name, member, type)                                                                    \
    void OutlineText::name(type v)                                                                         \
    {                                                                                                      \
        if (member == v)                                                                                   \
            return;                                                                                        \
        member = v;                                                                                        \
        emit changed();                                                                                    \
        relayout();                                                                                        \
    }

VESK_SETTER(setText, _text, const QString &)
VESK_SETTER(setFontSize, _fontSize, qreal)
VESK_SETTER(setFontWeight, _fontWeight, int)
VESK_SETTER(setFontFamily, _fontFamily, const QString &)
VESK_SETTER(setFillColor, _fillColor, const QColor &)
VESK_SETTER(setStrokeColor, _strokeColor, const QColor &)
VESK_SETTER(setStrokeWidth, _strokeWidth, qreal)
#undef VESK_SETTER

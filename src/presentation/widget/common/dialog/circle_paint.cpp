/*
 * Paints the dialog icons: a ring with a progress arc over it, and the glyphs that are filled as
 * single paths. The glyph outlines are written as fractions of the box and scaled when painted, so
 * they follow the item's size. Each setter ignores an unchanged value, and otherwise signals the
 * change and asks for a repaint.
 */
#include "widget/common/dialog/circle_paint.h"

#include <QPainter>
#include <cmath>

CirclePaint::CirclePaint(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// The pen straddles the circle, so taking off the whole stroke width leaves half a stroke of
// margin: a 40 x 40 box with stroke 3 gives radius 17, painted from 15.5 to 18.5.
qreal CirclePaint::radiusFor(const QSizeF &box, qreal strokeWidth)
{
    return std::min(box.width() / 2, box.height() / 2) - strokeWidth;
}

// Progress 0 gives the full circle, 25 gives 1.5 pi and 100 gives 0. Above 100 the result is
// negative, and paint() then draws no arc.
qreal CirclePaint::sweepFor(qreal progress)
{
    return 2 * M_PI * (100 - progress) / 100;
}

void CirclePaint::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2, height() / 2);
    const qreal r = radiusFor(size(), _strokeWidth);
    // A box too small for its stroke gets neither ring nor arc.
    if (r <= 0)
        return;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(_ringColor, _strokeWidth));
    painter->drawEllipse(c, r, r);

    const qreal sweep = sweepFor(_progress);
    if (sweep <= 0)
        return;
    QPen arc(_arcColor, 2);
    arc.setCapStyle(Qt::RoundCap);
    painter->setPen(arc);
    // The start angle is the radius taken as radians; QPainter angles are
    // sixteenths of a degree, counter-clockwise, so both are negated.
    const qreal startDeg = -r * 180.0 / M_PI;
    // The start depends on the size: radius 17 is about 974 degrees clockwise from three o'clock,
    // or 254 after two full turns, a little left of the top. At progress 25 the sweep is -270
    // degrees, passed on as -4320.
    const qreal sweepDeg = -sweep * 180.0 / M_PI;
    painter->drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), qRound(startDeg * 16), qRound(sweepDeg * 16));
}

void CirclePaint::setProgress(qreal v)
{
    // Progress starts at 0, where a relative comparison is of no use, hence the added 1.
    if (qFuzzyCompare(_progress + 1, v + 1))
        return;
    _progress = v;
    emit changed();
    update();
}

void CirclePaint::setStrokeWidth(qreal v)
{
    if (qFuzzyCompare(_strokeWidth, v))
        return;
    _strokeWidth = v;
    emit changed();
    update();
}

void CirclePaint::setArcColor(const QColor &v)
{
    if (_arcColor == v)
        return;
    _arcColor = v;
    emit changed();
    update();
}

void CirclePaint::setRingColor(const QColor &v)
{
    if (_ringColor == v)
        return;
    _ringColor = v;
    emit changed();
    update();
}

namespace {
// Turns fractions into item coordinates: (0.5, 0.28125) in a 20 x 20 box is (10, 5.625). The axes
// scale separately, so a box that is not square stretches the glyph.
struct Scaled
{
    QSizeF box;
    QPointF operator()(qreal fx, qreal fy) const { return {fx * box.width(), fy * box.height()}; }
};

void addDot(QPainterPath &p, const Scaled &s, qreal cx, qreal cy, qreal r)
{
    const QPointF c = s(cx, cy);
    p.addEllipse(c, r * s.box.width(), r * s.box.height());
}
} // namespace

QPainterPath InfoPaint::path(const QSizeF &box)
{
    const Scaled s{box};
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    addDot(p, s, 0.5, 0.28125, 0.0625);
    // The stem: a slanted top, a straight body and a rounded foot turning right.
    p.moveTo(s(0.558125, 0.41175));
    // The outline runs from the top right leftwards, down the left side, round the foot and back
    // up the right side.
    p.cubicTo(s(0.51, 0.41175), s(0.45, 0.42), s(0.415, 0.4296875));
    p.cubicTo(s(0.41, 0.435), s(0.409875, 0.445), s(0.409875, 0.4534375));
    p.lineTo(s(0.41, 0.70));
    p.cubicTo(s(0.41, 0.77), s(0.45, 0.787125), s(0.50, 0.787125));
    p.cubicTo(s(0.54, 0.787125), s(0.575, 0.765), s(0.5895, 0.74));
    p.cubicTo(s(0.58, 0.735), s(0.568, 0.7275), s(0.5574375, 0.72375));
    p.lineTo(s(0.5574375, 0.45));
    p.cubicTo(s(0.5574375, 0.43), s(0.558, 0.42), s(0.558125, 0.41175));
    p.closeSubpath();
    return p;
}

QPainterPath WarningPaint::path(const QSizeF &box)
{
    const Scaled s{box};
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    addDot(p, s, 0.500125, 0.6875, 0.0625);
    // The bar: a round top of radius 0.0565625, tapering to a round bottom of 0.0345625.
    const qreal rt = 0.0565625, rb = 0.0345625;
    p.moveTo(s(0.44375, 0.3121875));
    // Positive angles run counter-clockwise, so -180 from the left end passes over the top to the
    // right end.
    p.arcTo(QRectF(s(0.5 - rt, 0.3121875 - rt), s(0.5 + rt, 0.3121875 + rt)), 180, -180);
    p.lineTo(s(0.534375, 0.531375));
    // From the right end, -180 passes under the bottom to the left, from where the line climbs
    // back to the start.
    p.arcTo(QRectF(s(0.5 - rb, 0.531375 - rb), s(0.5 + rb, 0.531375 + rb)), 0, -180);
    p.lineTo(s(0.44375, 0.3121875));
    p.closeSubpath();
    return p;
}

QPainterPath QuestionPaint::path(const QSizeF &box)
{
    const Scaled s{box};
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    // The hook: the outer curve up to the top, round the right side, down to the stem.
    p.moveTo(s(0.3284375, 0.361625));
    p.cubicTo(s(0.3284375, 0.27), s(0.40, 0.21875), s(0.50, 0.21875));
    p.cubicTo(s(0.60, 0.21875), s(0.667375, 0.28), s(0.667375, 0.355));
    p.cubicTo(s(0.667375, 0.43), s(0.62, 0.465), s(0.575, 0.495));
    p.cubicTo(s(0.54, 0.52), s(0.5265, 0.54), s(0.5265, 0.575));
    p.lineTo(s(0.5265, 0.602375));
    // This edge is the flat lower end of the stem; from here the inner curve leads back up to the
    // hook's tip.
    p.lineTo(s(0.4601875, 0.602375));
    p.lineTo(s(0.4601875, 0.57));
    p.cubicTo(s(0.4601875, 0.51), s(0.49, 0.48), s(0.535, 0.45));
    p.cubicTo(s(0.575, 0.42), s(0.598, 0.395), s(0.598, 0.357));
    p.cubicTo(s(0.598, 0.31), s(0.56, 0.28), s(0.50, 0.28));
    p.cubicTo(s(0.44, 0.28), s(0.40, 0.315), s(0.397, 0.361625));
    // Closing joins the inner curve to the starting point at the same height, which cuts the tip
    // off flat.
    p.closeSubpath();
    // The dot.
    p.moveTo(s(0.42575, 0.7218125));
    // Four curves, one to a quarter, starting at the left and going through bottom, right and top.
    p.cubicTo(s(0.42575, 0.755), s(0.455, 0.77975), s(0.488875, 0.77975));
    p.cubicTo(s(0.525, 0.77975), s(0.553125, 0.755), s(0.553125, 0.7218125));
    p.cubicTo(s(0.553125, 0.688), s(0.525, 0.6630625), s(0.4888125, 0.6630625));
    p.cubicTo(s(0.455, 0.6630625), s(0.42575, 0.688), s(0.42575, 0.7218125));
    p.closeSubpath();
    return p;
}

GlyphShape::GlyphShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(20);
    setImplicitHeight(20);
}

void GlyphShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A value outside the three cases leaves the path empty, so nothing is filled.
    switch (_glyph) {
    case Info: path = InfoPaint::path(size()); break;
    case Question: path = QuestionPaint::path(size()); break;
    case Warning: path = WarningPaint::path(size()); break;
    }
    painter->fillPath(path, _color);
}

void GlyphShape::setGlyph(Glyph g)
{
    if (_glyph == g)
        return;
    _glyph = g;
    emit changed();
    update();
}

void GlyphShape::setColor(const QColor &c)
{
    if (_color == c)
        return;
    _color = c;
    emit changed();
    update();
}

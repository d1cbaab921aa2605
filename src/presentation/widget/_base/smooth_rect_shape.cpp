#include "widget/_base/smooth_rect_shape.h"

#include <QPainter>
#include <cmath>

SmoothRectShape::SmoothRectShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QPainterPath SmoothRectShape::smoothRectPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    // Full smoothing stretches the corner to about 1.6 radii, as squircle corners do.
    const qreal extent = std::min({radius * 1.6, rect.width() / 2, rect.height() / 2});
    if (extent <= 0.5) {
        path.addRect(rect);
        return path;
    }
    constexpr int steps = 24;
    constexpr qreal n = 4.0; // superellipse exponent
    auto corner = [&](QPointF centre, qreal startDeg) {
        for (int i = 0; i <= steps; ++i) {
            const qreal t = (startDeg + 90.0 * i / steps) * M_PI / 180.0;
            const qreal c = std::cos(t), s = std::sin(t);
            const qreal x = std::copysign(std::pow(std::abs(c), 2.0 / n), c) * extent;
            const qreal y = std::copysign(std::pow(std::abs(s), 2.0 / n), s) * extent;
            const QPointF p(centre.x() + x, centre.y() - y);
            if (path.elementCount() == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
    };
    const qreal l = rect.left() + extent, r = rect.right() - extent;
    const qreal t = rect.top() + extent, b = rect.bottom() - extent;
    corner({r, t}, 0);   // top right
    corner({l, t}, 90);  // top left
    corner({l, b}, 180); // bottom left
    corner({r, b}, 270); // bottom right
    path.closeSubpath();
    return path;
}

void SmoothRectShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal bw = _borderWidth > 0 ? _borderWidth : 0;
    const QRectF r = boundingRect().adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const QPainterPath path = smoothRectPath(r, _radius);
    painter->fillPath(path, _color);
    if (bw > 0) {
        QPen pen(_borderColor, bw);
        painter->strokePath(path, pen);
    }
}

void SmoothRectShape::setRadius(qreal v)
{
    if (qFuzzyCompare(_radius, v))
        return;
    _radius = v;
    emit changed();
    update();
}

void SmoothRectShape::setColor(const QColor &v)
{
    if (_color == v)
        return;
    _color = v;
    emit changed();
    update();
}

void SmoothRectShape::setBorderWidth(qreal v)
{
    if (qFuzzyCompare(_borderWidth + 1, v + 1))
        return;
    _borderWidth = v;
    emit changed();
    update();
}

void SmoothRectShape::setBorderColor(const QColor &v)
{
    if (_borderColor == v)
        return;
    _borderColor = v;
    emit changed();
    update();
}

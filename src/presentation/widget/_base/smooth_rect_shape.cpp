/*
 * Builds a rounded panel as coloured triangles for the Qt Quick scene graph. The outline is
 * computed once per rebuild, copied into several rings shifted along its normals, and neighbouring
 * rings are joined by strips whose colour blends from one to the next; a fan from the centre fills
 * the inside. The setters and a change of size only schedule an update, and updatePaintNode() then
 * rebuilds all vertices from the current fields.
 */
#include "widget/_base/smooth_rect_shape.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <cmath>
#include <vector>

SmoothRectShape::SmoothRectShape(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode() and nothing is drawn.
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
}

// Gives no points for an empty rectangle, four for practically square corners and 100 otherwise.
// The corner extent is capped at half of each side so that opposite corners cannot overlap: radius
// 10 in a 100 x 24 box gives min(16, 50, 12) = 12.
QList<QPointF> SmoothRectShape::smoothRectOutline(const QRectF &rect, qreal radius)
{
    QList<QPointF> points;
    if (rect.isEmpty())
        return points;
    // Full smoothing stretches the corner to about 1.6 radii, as squircle corners do.
    const qreal extent = std::min({radius * 1.6, rect.width() / 2, rect.height() / 2});
    // The four corners keep the same order as the curved outline; updatePaintNode() recognises
    // this case by the count of 4.
    if (extent <= 0.5)
        return {rect.topRight(), rect.topLeft(), rect.bottomLeft(), rect.bottomRight()};
    constexpr int steps = 24;
    constexpr qreal n = 4.0; // superellipse exponent
    points.reserve(4 * (steps + 1));
    auto corner = [&](QPointF centre, qreal startDeg) {
        for (int i = 0; i <= steps; ++i) {
            const qreal t = (startDeg + 90.0 * i / steps) * M_PI / 180.0;
            const qreal c = std::cos(t), s = std::sin(t);
            // With n = 4 the power is 0.5: at 45 degrees 0.707 becomes 0.841, which pushes the
            // point further into the corner than a circle would. The power is taken of the
            // absolute value and the sign put back, as a negative base would give NaN.
            const qreal x = std::copysign(std::pow(std::abs(c), 2.0 / n), c) * extent;
            const qreal y = std::copysign(std::pow(std::abs(s), 2.0 / n), s) * extent;
            // y is subtracted because it grows downwards on screen while the angle runs
            // counter-clockwise.
            points.append(QPointF(centre.x() + x, centre.y() - y));
        }
    };
    const qreal l = rect.left() + extent, r = rect.right() - extent;
    const qreal t = rect.top() + extent, b = rect.bottom() - extent;
    corner({r, t}, 0);   // top right
    corner({l, t}, 90);  // top left
    corner({l, b}, 180); // bottom left
    corner({r, b}, 270); // bottom right
    return points;
}

namespace {
// One copy of the outline, shifted by the offset and painted in one colour; a negative offset lies
// inside the outline.
struct Ring
{
    qreal offset; // along the outward normal
    QColor color;
};

QSGGeometry::ColoredPoint2D vertex(QPointF p, const QColor &c)
{
    // The vertex-colour material takes premultiplied colours.
    const qreal a = c.alphaF();
    QSGGeometry::ColoredPoint2D v;
    // Opaque red turned down to alpha 128 is stored as (128, 0, 0, 128).
    v.set(float(p.x()), float(p.y()), uchar(std::lround(c.redF() * a * 255)), uchar(std::lround(c.greenF() * a * 255)),
          uchar(std::lround(c.blueF() * a * 255)), uchar(std::lround(a * 255)));
    return v;
}
} // namespace

QSGNode *SmoothRectShape::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // A negative width counts as no border.
    const qreal bw = _borderWidth > 0 ? _borderWidth : 0;
    const QRectF box = boundingRect();
    // The border is drawn centred on the outline of the box inset by half its width, as a
    // stroke would be; the fill lies inside it.
    const QList<QPointF> outline = smoothRectOutline(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), _radius);
    const bool border = bw > 0 && _borderColor.alpha() > 0;
    // Returning null leaves the item without a node, so the old one has to be deleted here.
    if (outline.isEmpty() || (!border && _color.alpha() == 0)) {
        delete old;
        return nullptr;
    }

    const qreal fringe = antialiasing() ? 0.5 : 0;
    const QColor clear = Qt::transparent;
    std::vector<Ring> rings;
    if (border) {
        // A border of 4 with a fringe of 0.5 gives offsets 2.5, 1.5, -1.5 and -2.5: fade in, solid
        // band, fade into the fill. The lower limit of 0 keeps the two middle rings from crossing
        // when the border is thinner than 1.
        const qreal inner = std::max<qreal>(bw / 2 - fringe, 0);
        rings = {{bw / 2 + fringe, clear}, {inner, _borderColor}, {-inner, _borderColor}, {-bw / 2 - fringe, _color}};
    } else {
        rings = {{fringe, clear}, {-fringe, _color}};
    }
    const bool filled = _color.alpha() > 0;

    // Outward normals, from each point's neighbours; a plain rectangle's corners move diagonally
    // so each edge moves by the offset.
    const qsizetype n = outline.size();
    const QPointF centre = box.center();
    std::vector<QPointF> normals(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (n == 4) {
            const QPointF d = outline[i] - centre;
            normals[size_t(i)] = QPointF(d.x() < 0 ? -1 : 1, d.y() < 0 ? -1 : 1);
            continue;
        }
        // The modulo wraps round the closed outline, so the first and last points get neighbours
        // too.
        const QPointF tangent = outline[(i + 1) % n] - outline[(i + n - 1) % n];
        QPointF normal(tangent.y(), -tangent.x());
        const qreal length = std::hypot(normal.x(), normal.y());
        normal = length > 0 ? normal / length : QPointF();
        // Flipping by the direction from the centre makes the normal point outwards whichever way
        // the outline runs.
        if (QPointF::dotProduct(normal, outline[i] - centre) < 0)
            normal = -normal;
        normals[size_t(i)] = normal;
    }

    const int ringCount = int(rings.size());
    // Vertices lie ring after ring, n to a ring, with the fill's centre last. A curved outline
    // with border and fill takes 100 * 4 + 1 = 401 vertices and 100 * 6 * 3 + 300 = 2100 indices,
    // well within 16-bit indices.
    const int vertexCount = int(n) * ringCount + (filled ? 1 : 0);
    const int indexCount = int(n) * 6 * (ringCount - 1) + (filled ? int(n) * 3 : 0);
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), vertexCount, indexCount,
                                         QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    } else {
        // The ring count changes when the border or fill comes or goes, so a reused node is
        // resized; all its vertices and indices are written again below.
        node->geometry()->allocate(vertexCount, indexCount);
    }
    QSGGeometry *geometry = node->geometry();
    auto *v = geometry->vertexDataAsColoredPoint2D();
    for (int r = 0; r < ringCount; ++r)
        for (qsizetype i = 0; i < n; ++i)
            v[r * n + i] = vertex(outline[i] + normals[size_t(i)] * rings[size_t(r)].offset, rings[size_t(r)].color);
    const int centreIndex = int(n) * ringCount;
    if (filled)
        v[centreIndex] = vertex(centre, _color);

    quint16 *index = geometry->indexDataAsUShort();
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (qsizetype i = 0; i < n; ++i) {
            // a and b are neighbours on one ring, c and d the points matching them on the next;
            // the four make two triangles.
            const quint16 a = quint16(r * n + i), b = quint16(r * n + (i + 1) % n);
            const quint16 c = quint16(a + n), d = quint16(b + n);
            *index++ = a; *index++ = b; *index++ = c;
            *index++ = b; *index++ = d; *index++ = c;
        }
    }
    if (filled) {
        // The fan starts at the innermost ring, which already has the fill colour, so no seam
        // shows.
        const int inner = (ringCount - 1) * int(n);
        for (qsizetype i = 0; i < n; ++i) {
            *index++ = quint16(centreIndex);
            *index++ = quint16(inner + i);
            *index++ = quint16(inner + (i + 1) % n);
        }
    }
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

void SmoothRectShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Vertices are in item coordinates, so a mere move needs no rebuild.
    if (newGeometry.size() != oldGeometry.size())
        update();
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
    // qFuzzyCompare is relative and unsuited to values at 0, which is the default width; adding 1
    // to both sides avoids that.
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

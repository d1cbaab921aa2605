#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A continuous-curvature rounded rectangle ("squircle"): each corner is a
// superellipse quadrant, so the curvature grows smoothly out of the straight edges.
// Drawn as scene-graph geometry (a fringe half a pixel wide each side of an edge
// gives its smoothing), so a panel holds no image of its own size.
class SmoothRectShape : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)

public:
    explicit SmoothRectShape(QQuickItem *parent = nullptr);

    // The outline of `rect` with corners of `radius`, counter-clockwise on screen from the right
    // end of the top-right corner.
    static QList<QPointF> smoothRectOutline(const QRectF &rect, qreal radius);

    qreal radius() const { return _radius; }
    void setRadius(qreal v);
    QColor color() const { return _color; }
    void setColor(const QColor &v);
    qreal borderWidth() const { return _borderWidth; }
    void setBorderWidth(qreal v);
    QColor borderColor() const { return _borderColor; }
    void setBorderColor(const QColor &v);

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    qreal _radius = 10;
    QColor _color = Qt::transparent;
    qreal _borderWidth = 0;
    QColor _borderColor = Qt::black;
};

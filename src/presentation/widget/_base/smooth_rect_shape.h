#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A continuous-curvature rounded rectangle ("squircle"): each corner is a
// superellipse quadrant, so the curvature grows smoothly out of the straight edges.
class SmoothRectShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)

public:
    explicit SmoothRectShape(QQuickItem *parent = nullptr);

    static QPainterPath smoothRectPath(const QRectF &rect, qreal radius);

    void paint(QPainter *painter) override;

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

private:
    qreal _radius = 10;
    QColor _color = Qt::transparent;
    qreal _borderWidth = 0;
    QColor _borderColor = Qt::black;
};

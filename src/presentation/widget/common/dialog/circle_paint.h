#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The ring of the dialog icons, with an arc that unwinds as progress goes 0 -> 100.
class CirclePaint : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(QColor arcColor READ arcColor WRITE setArcColor NOTIFY changed)
    Q_PROPERTY(QColor ringColor READ ringColor WRITE setRingColor NOTIFY changed)

public:
    explicit CirclePaint(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    // The arc's start and sweep in radians for a box, as painted.
    static qreal radiusFor(const QSizeF &box, qreal strokeWidth);
    static qreal sweepFor(qreal progress);

    qreal progress() const { return _progress; }
    void setProgress(qreal v);
    qreal strokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(qreal v);
    QColor arcColor() const { return _arcColor; }
    void setArcColor(const QColor &v);
    QColor ringColor() const { return _ringColor; }
    void setRingColor(const QColor &v);

signals:
    void changed();

private:
    qreal _progress = 0;
    qreal _strokeWidth = 3;
    QColor _arcColor;
    QColor _ringColor;
};

// The filled glyphs of the info, question and warning icons, in fractions of the box.
struct InfoPaint
{
    static QPainterPath path(const QSizeF &box);
};
struct QuestionPaint
{
    static QPainterPath path(const QSizeF &box);
};
struct WarningPaint
{
    static QPainterPath path(const QSizeF &box);
};

class GlyphShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Glyph glyph READ glyph WRITE setGlyph NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    enum Glyph { Info, Question, Warning };
    Q_ENUM(Glyph)

    explicit GlyphShape(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Glyph glyph() const { return _glyph; }
    void setGlyph(Glyph g);
    QColor color() const { return _color; }
    void setColor(const QColor &c);

signals:
    void changed();

private:
    Glyph _glyph = Info;
    QColor _color = Qt::black;
};

/*
 * Declares a QML text item whose properties all share one change signal, so setting any of them
 * re-evaluates the bindings on every one. Values are stored as given and adjusted only when the
 * font is built for measuring or painting.
 */
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Text filled, then stroked with a real pen of the given width (not a 1-pixel outline).
class OutlineText : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY changed)
    Q_PROPERTY(int fontWeight READ fontWeight WRITE setFontWeight NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY changed)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)

public:
    explicit OutlineText(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QString text() const { return _text; }
    void setText(const QString &v);
    qreal fontSize() const { return _fontSize; }
    void setFontSize(qreal v);
    int fontWeight() const { return _fontWeight; }
    void setFontWeight(int v);
    QString fontFamily() const { return _fontFamily; }
    void setFontFamily(const QString &v);
    QColor fillColor() const { return _fillColor; }
    void setFillColor(const QColor &v);
    QColor strokeColor() const { return _strokeColor; }
    void setStrokeColor(const QColor &v);
    qreal strokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(qreal v);

signals:
    void changed();

private:
    // Built anew from the fields on each call; nothing is cached, so there is no stale font to
    // invalidate.
    QFont font() const;
    // Any new property that affects the look must end here, as the setters do, or the item keeps
    // its old size and picture.
    void relayout();

    QString _text;
    qreal _fontSize = 14;
    // May hold any int; font() limits it to 1 to 1000.
    int _fontWeight = 400;
    // While empty, the application's default family is used.
    QString _fontFamily;
    QColor _fillColor = Qt::white;
    QColor _strokeColor = Qt::black;
    // At 0 only the fill is drawn.
    qreal _strokeWidth = 1;
};

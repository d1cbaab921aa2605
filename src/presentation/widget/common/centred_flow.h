#pragma once

#include <QList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Children in rows that wrap at the item's width, each row centred on it, in
// either layout direction: the first child stands at the start side (the left,
// or the right when mirrored), the rows top to bottom, each child at its row's
// top. A hidden child takes no room, nor does a Repeater (its items do). The implicit size is that of the rows.
//
// Set `mirrored` from the layout's own mirroring:
//   CentredFlow { mirrored: LayoutMirroring.enabled; spacing: 16; ... }
class CentredFlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)

public:
    explicit CentredFlow(QQuickItem *parent = nullptr);

    qreal spacing() const { return _spacing; }
    void setSpacing(qreal spacing);
    bool mirrored() const { return _mirrored; }
    void setMirrored(bool mirrored);

    struct Placed
    {
        qreal x = 0;
        qreal y = 0;
    };
    // Where children of these sizes stand (a negative width: hidden, no room)
    // in a flow this wide; width 0 or less: one row.
    static QList<Placed> place(const QList<QSizeF> &sizes, qreal width, qreal spacing, bool mirrored,
                               QSizeF *extent = nullptr);

signals:
    void spacingChanged();
    void mirroredChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void _watch(QQuickItem *child);

    qreal _spacing = 0;
    bool _mirrored = false;
};

/*
 * Lays out child items in centred, wrapping rows. Changes to the children, the width or the
 * properties only request a polish; updatePolish() then collects the sizes, lets place() compute
 * the positions, and applies them together with the implicit size. place() touches no item, so the
 * arithmetic can be used on its own.
 */
#include "widget/common/centred_flow.h"

#include <algorithm>

CentredFlow::CentredFlow(QQuickItem *parent) : QQuickItem(parent) {}

void CentredFlow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, _spacing))
        return;
    _spacing = spacing;
    // The layout is put off until the next polish, so several changes in a row cost one pass.
    polish();
    emit spacingChanged();
}

void CentredFlow::setMirrored(bool mirrored)
{
    if (mirrored == _mirrored)
        return;
    _mirrored = mirrored;
    polish();
    emit mirroredChanged();
}

QList<CentredFlow::Placed> CentredFlow::place(const QList<QSizeF> &sizes, qreal width, qreal spacing, bool mirrored,
                                              QSizeF *extent)
{
    struct Row
    {
        QList<int> items;
        qreal width = 0;
        qreal height = 0;
    };
    QList<Row> rows;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        if (size.width() < 0)
            continue;
        // With width 100 and spacing 10, items 40, 40 and 30 wide make two rows: 40 + 10 + 40 = 90
        // fits, 90 + 10 + 30 = 130 does not. An item wider than the flow gets a row to itself.
        if (rows.isEmpty()
            || (width > 0 && !rows.last().items.isEmpty() && rows.last().width + spacing + size.width() > width))
            rows.append(Row{});
        Row &row = rows.last();
        row.width += (row.items.isEmpty() ? 0 : spacing) + size.width();
        row.height = std::max(row.height, size.height());
        row.items.append(i);
    }
    // Sized like the input, so indices match; skipped items keep the position 0, 0.
    QList<Placed> placed(sizes.size());
    qreal widest = 0;
    qreal y = 0;
    for (const Row &row : rows) {
        widest = std::max(widest, row.width);
        // Without a width of its own the flow is as wide as its widest row.
        const qreal room = width > 0 ? width : row.width;
        // The row of 90 in 100 starts at 5, putting its items at 5 and 55, or at 55 and 5 when
        // mirrored. A row wider than the room starts below 0 and overhangs both sides equally.
        qreal along = (room - row.width) / 2;
        for (const int i : row.items) {
            const qreal w = sizes.at(i).width();
            placed[i] = {mirrored ? room - along - w : along, y};
            along += w + spacing;
        }
        y += row.height + spacing;
    }
    // y has one spacing too many after the last row, so it is taken off again.
    if (extent)
        *extent = QSizeF(widest, rows.isEmpty() ? 0 : y - spacing);
    return placed;
}

void CentredFlow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange) {
        _watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A child that has left must no longer trigger layouts here.
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
}

void CentredFlow::_watch(QQuickItem *child)
{
    for (auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged, &QQuickItem::visibleChanged})
        connect(child, signal, this, &QQuickItem::polish);
}

void CentredFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Rows depend on the width alone; a new height moves nothing.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void CentredFlow::updatePolish()
{
    const QList<QQuickItem *> children = childItems();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    // A repeater only makes children: it is no child of the rows itself.
    for (QQuickItem *child : children)
        sizes.append(child->isVisible() && !child->inherits("QQuickRepeater") ? child->size() : QSizeF(-1, -1));
    // Hidden children are left where they are, but their entries keep sizes, placed and children
    // in step.
    QSizeF extent;
    const QList<Placed> placed = place(sizes, width(), _spacing, _mirrored, &extent);
    for (int i = 0; i < children.size(); ++i)
        if (sizes.at(i).width() >= 0)
            children.at(i)->setPosition(QPointF(placed.at(i).x, placed.at(i).y));
    setImplicitSize(extent.width(), extent.height());
}

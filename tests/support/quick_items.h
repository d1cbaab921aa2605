#pragma once

// Items of a Qt Quick scene found by their object name through the visual tree
// (delegates and loaded pages are not always QObject children of the page).
#include "support/future_wait.h"

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtQuickTest/quicktest.h>

// The first item of that name at or under `item`, depth first; null when there is none.
inline QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// Every item of that name at or under `root`, in the tree's order.
inline void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, out);
}

inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collectNamed(root, name, out);
    return out;
}

// The first item of that name at or under `root` that is shown: visible, with a width and a height.
inline QQuickItem *visibleNamed(QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : itemsNamed(root, name))
        if (item->isVisible() && item->width() > 0 && item->height() > 0)
            return item;
    return nullptr;
}

// Waits until the window has laid out every item that asked for it: positioners and
// layouts place their children only when the window polishes them, before its next
// frame, which a busy machine may not have drawn yet. False on timeout.
inline bool waitForPolish(QQuickWindow *window, int timeoutMs = 20000)
{
    return waitUntil([&] { return !QQuickTest::qIsPolishScheduled(window); }, timeoutMs);
}

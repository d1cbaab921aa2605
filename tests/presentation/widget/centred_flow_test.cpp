// The wrap that centres each of its rows, in both layout directions: where its
// children stand for a table of widths, and the item itself in a window as the
// pages use it (mirroring read from the layout, a child hidden or grown later).
#include "widget/common/centred_flow.h"
#include "support/future_wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PlaceCase
{
    const char *name;
    qreal width;
    bool mirrored;
    QList<qreal> widths; // a negative width: a hidden child
    QList<QPointF> expected;
    QSizeF extent;
};

TEST(CentredFlow, EachRowIsCentredFromItsStartSide)
{
    // Children 20 high, 10 apart.
    const PlaceCase cases[] = {
        {"oneRow", 200, false, {40, 40, 40}, {{30, 0}, {80, 0}, {130, 0}}, {140, 20}},
        {"oneRowMirrored", 200, true, {40, 40, 40}, {{130, 0}, {80, 0}, {30, 0}}, {140, 20}},
        {"unevenWidths", 200, false, {20, 60}, {{55, 0}, {85, 0}}, {90, 20}},
        {"unevenWidthsMirrored", 200, true, {20, 60}, {{125, 0}, {55, 0}}, {90, 20}},
        {"hiddenTakesNoRoom", 200, false, {40, -1, 40}, {{55, 0}, {0, 0}, {105, 0}}, {90, 20}},
        {"wraps", 100, false, {40, 40, 40}, {{5, 0}, {55, 0}, {30, 30}}, {90, 50}},
        {"wrapsMirrored", 100, true, {40, 40, 40}, {{55, 0}, {5, 0}, {30, 30}}, {90, 50}},
        {"exactFitStaysOneRow", 140, false, {40, 40, 40}, {{0, 0}, {50, 0}, {100, 0}}, {140, 20}},
        {"widerThanTheFlowOverhangsBothSides", 50, false, {80}, {{-15, 0}}, {80, 20}},
        {"noWidthIsOneRow", 0, true, {40, 40}, {{50, 0}, {0, 0}}, {90, 20}},
        {"nothingShown", 100, false, {-1}, {{0, 0}}, {0, 0}},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QSizeF> sizes;
        for (const qreal w : c.widths)
            sizes.append(w < 0 ? QSizeF(-1, -1) : QSizeF(w, 20));
        QSizeF extent;
        const auto placed = CentredFlow::place(sizes, c.width, 10, c.mirrored, &extent);
        ASSERT_EQ(placed.size(), c.expected.size());
        for (int i = 0; i < placed.size(); ++i) {
            if (c.widths.at(i) < 0)
                continue;
            EXPECT_DOUBLE_EQ(placed.at(i).x, c.expected.at(i).x()) << "child " << i;
            EXPECT_DOUBLE_EQ(placed.at(i).y, c.expected.at(i).y()) << "child " << i;
        }
        EXPECT_EQ(extent, c.extent);
    }
}

// As a page holds it: inside a mirrored layout, a child that shows later and
// one that grows move the rows at once.
TEST(CentredFlow, FollowsTheLayoutsMirroringAndItsChildren)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Window
import Vesk
Window {
    width: 300; height: 200
    property alias flow: flow
    property alias a: a
    property alias b: b
    property alias c: c
    property alias repeated: repeated
    CentredFlow {
        id: repeated
        y: 100
        width: 200
        spacing: 10
        Repeater {
            model: 2
            Rectangle { objectName: "made" + index; width: 40; height: 20 }
        }
    }
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        CentredFlow {
            id: flow
            width: 200
            spacing: 10
            mirrored: LayoutMirroring.enabled
            Rectangle { id: a; width: 40; height: 20 }
            Rectangle { id: b; width: 40; height: 20; visible: false }
            Rectangle { id: c; width: 40; height: 30 }
        }
    }
}
)",
                      QUrl(QStringLiteral("qrc:/centred_flow_test/Root.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->show();
    auto item = [&](const char *name) { return window->property(name).value<QQuickItem *>(); };
    QQuickItem *flow = item("flow");
    ASSERT_TRUE(flow);
    EXPECT_TRUE(flow->property("mirrored").toBool()) << "the layout's mirroring reaches the flow";
    // The first child at the right, the start side.
    ASSERT_TRUE(waitUntil([&] { return item("a")->x() == 105 && item("c")->x() == 55; }))
        << item("a")->x() << " " << item("c")->x();
    EXPECT_EQ(flow->implicitWidth(), 90);
    EXPECT_EQ(flow->implicitHeight(), 30);

    item("b")->setVisible(true);
    ASSERT_TRUE(waitUntil([&] { return item("a")->x() == 130 && item("b")->x() == 80 && item("c")->x() == 30; }))
        << item("a")->x() << " " << item("b")->x() << " " << item("c")->x();

    // Grown past the width: the last child wraps onto a row of its own, centred.
    item("c")->setWidth(120);
    ASSERT_TRUE(waitUntil([&] { return item("c")->y() == 30 && item("c")->x() == 40 && item("a")->x() == 105; }))
        << item("c")->x() << "," << item("c")->y() << " " << item("a")->x();
    EXPECT_EQ(flow->implicitHeight(), 60);

    // Children made by a Repeater are centred as if written out; the Repeater itself takes no room.
    QQuickItem *repeated = item("repeated");
    auto made = [&](int i) -> QQuickItem * {
        for (QQuickItem *child : repeated->childItems())
            if (child->objectName() == QStringLiteral("made%1").arg(i))
                return child;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return made(0) && made(1); }));
    ASSERT_TRUE(waitUntil([&] { return made(0)->x() == 55 && made(1)->x() == 105; }))
        << made(0)->x() << " " << made(1)->x();
    EXPECT_EQ(repeated->implicitWidth(), 90);
}

} // namespace

/*
 * Loads small QML scenes into a real window and checks word tips in two ways: by the pixels they
 * paint and by the HTTP requests they cause. Both tests build their scene through one loader and
 * feed it maps shaped like tip data. The colour test finds the laid-out rows, grabs the window and
 * samples one pixel per row. The fetch test shows each markup sample in the popup against a local
 * server, then loads one image on purpose to prove that a request would have been seen.
 */
#include "presentation/player/player_screen_fixture.h"

#include "widget/video_play/word_tip_style.h"

#include <QImage>
#include <QQmlComponent>

// The word tips the catalogue player shows: drawn in their kind's colour, and
// server descriptions that never fetch anything.
using playertest::waitUntil;

namespace {

// The component is parented to the view, so it lives as long as the scene. A QML error is recorded
// as a non-fatal failure and gives null, so callers must assert the result before using it.
QObject *load(QQuickView &view, const QByteArray &qml)
{
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(900, 500);
    auto *component = new QQmlComponent(view.engine(), &view);
    component->setData(qml, QUrl());
    QObject *root = component->create();
    if (!root) {
        ADD_FAILURE() << component->errorString().toStdString();
        return nullptr;
    }
    view.setContent(QUrl(), component, root);
    view.show();
    return root;
}

// Walks the visual tree depth first, parent before children. It appends to out without clearing it
// and leaves out the starting item.
void allItems(QQuickItem *item, QList<QQuickItem *> &out)
{
    for (QQuickItem *c : item->childItems()) {
        out << c;
        allItems(c, out);
    }
}

QVariantMap tip(int kind, const QString &word, const QString &description)
{
    return {{"wt", word}, {"si", 0}, {"tt", kind}, {"d", description}};
}

TEST(PlayerWordTips, sideBarIsDrawnInTheKindsColour)
{
    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        Rectangle {
            color: "black"
            property alias tips: list.tips
            WordTipsWidget { id: list; anchors.fill: parent }
        })");
    ASSERT_TRUE(root);
    root->setProperty("tips", QVariantList{tip(0, "brave", "a"), tip(1, "world", "b"), tip(2, "hello", "c")});
    QList<QQuickItem *> rows;
    ASSERT_TRUE(waitUntil([&] {
        // The predicate may run several times. Without the reset, two rows found on one pass and
        // three on the next would add up to five, and the count would never be exactly 3.
        rows.clear();
        QList<QQuickItem *> items;
        allItems(qobject_cast<QQuickItem *>(root), items);
        for (QQuickItem *item : items)
            if (item->property("kindColor").isValid() && item->property("tip").isValid() && item->width() > 0)
                rows << item;
        return rows.size() == 3;
    }));
    ASSERT_TRUE(waitUntil([&] { return view.isExposed(); }));
    const QImage frame = view.grabWindow();
    for (QQuickItem *row : rows) {
        const int kind = row->property("tip").toMap().value("tt").toInt();
        // The dot at the row's end edge.
        const QPointF dot = row->mapToScene(QPointF(row->width() - 4, row->height() / 2));
        // The grabbed image is in device pixels while scene positions are logical: at a ratio of
        // 2, x = 100 is read from column 200.
        const qreal dpr = frame.devicePixelRatio();
        const QColor drawn = frame.pixelColor(int(dot.x() * dpr), int(dot.y() * dpr));
        EXPECT_EQ(drawn.rgb(), WordTipStyle::color(kind).rgb()) << "kind " << kind;
    }
}

TEST(PlayerWordTips, hostileDescriptionsFetchNothing)
{
    FakeApiServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/*", [](const FakeRequest &) { return FakeReply::withStatus(404); });
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    // Each sample requests its own path, so a failure message shows which markup caused the fetch.
    // The host replaces every %1, including both in the last sample.
    const QStringList hostile{
        QStringLiteral("<p>a<img src=\"%1/img.png\">b</p>"),
        QStringLiteral("<table background=\"%1/background.png\"><tr><td>t</td></tr></table>"),
        QStringLiteral("<p style=\"background-image:url(%1/css.png)\">c</p>"),
        QStringLiteral("<body background=\"%1/body.png\">d</body>"),
        QStringLiteral("<link rel=\"stylesheet\" href=\"%1/style.css\"><a href=\"%1/link\">go</a>")};

    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        Rectangle {
            id: root
            color: "black"
            property var tip
            property string control: ""
            Item { id: anchorItem; x: 300; y: 300; width: 40; height: 20 }
            WordTipToolTip { objectName: "popup"; anchor: anchorItem; tip: root.tip; direction: "up" }
            // The same rich text view with an unfiltered image: what a fetch looks like.
            Text { textFormat: Text.RichText; text: root.control }
        })");
    ASSERT_TRUE(root);
    QObject *popup = root->findChild<QObject *>(QStringLiteral("popup"));
    ASSERT_TRUE(popup);
    for (const QString &d : hostile) {
        root->setProperty("tip", tip(0, "word", d.arg(host)));
        QMetaObject::invokeMethod(popup, "open");
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
        // Holds the popup open for 300 ms, giving a request started by showing the text time to
        // arrive before the next sample.
        QDeadlineTimer shown(300);
        waitUntil([&] { return shown.hasExpired(); }, 1000);
        QMetaObject::invokeMethod(popup, "close");
    }
    root->setProperty("control", QStringLiteral("<img src=\"%1/control.png\">").arg(host));
    ASSERT_TRUE(waitUntil([&] { return server.countOf("/control.png") > 0; }))
        << "the rich text view fetched nothing even unfiltered";
    QStringList fetched;
    // The control request is expected, so it is left out; any other path fails the test.
    for (const FakeRequest &r : server.requests())
        if (r.path != QStringLiteral("/control.png"))
            fetched << r.path;
    EXPECT_TRUE(fetched.isEmpty()) << fetched.join(", ").toStdString();
}

} // namespace

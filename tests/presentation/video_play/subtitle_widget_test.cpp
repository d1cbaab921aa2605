#include "widget/dictionary/dictionary_entry_pages.h"
#include "widget/video_play/word_tip_style.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(VeskPlugin)

namespace {

// Loads one component of the module inside a window of its own.
struct Scene
{
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> object;

    QQuickItem *load(const QByteArray &qml)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        object.reset(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item)
            return nullptr;
        window = std::make_unique<QQuickWindow>();
        window->resize(900, 300);
        item->setParentItem(window->contentItem());
        window->show();
        settle();
        return item;
    }
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void mouse(QEvent::Type type, QPointF p)
    {
        const Qt::MouseButton button = Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, window->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &e);
        settle();
    }
};

QPointF centreOfWord(QQuickItem *widget, int index)
{
    QVariant item;
    QMetaObject::invokeMethod(widget, "wordItem", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, index));
    auto *word = qvariant_cast<QQuickItem *>(item);
    EXPECT_TRUE(word) << "no word " << index;
    if (!word)
        return {};
    return word->mapToScene(QPointF(word->width() / 2, word->height() / 2));
}

const QByteArray kSubtitle = R"(
import QtQuick
import Vesk
SubtitleWidget {
    property var selections: []
    text: "the quick\nbrown  fox"
    tips: [{"wt": "quick", "si": 2, "tt": 1, "d": "<p dir=\"rtl\">سریع</p>"}]
    onSelect: t => selections.push(t)
}
)";

TEST(SubtitleWidget, dragBackwardsSelectsInSentenceOrder)
{
    Scene scene;
    QQuickItem *widget = scene.load(kSubtitle);
    ASSERT_TRUE(widget);
    // tokens: the(0) quick(1) \n(2) brown(3) ""(4) fox(5)
    scene.mouse(QEvent::MouseButtonPress, centreOfWord(widget, 5));
    scene.mouse(QEvent::MouseMove, centreOfWord(widget, 3));
    scene.mouse(QEvent::MouseMove, centreOfWord(widget, 0));
    scene.mouse(QEvent::MouseMove, centreOfWord(widget, 3)); // back over a word
    scene.mouse(QEvent::MouseButtonRelease, centreOfWord(widget, 3));
    const QStringList got = widget->property("selections").toStringList();
    EXPECT_EQ(got, QStringList({"the brown fox "}));
}

TEST(SubtitleWidget, clickOnOneWordAndTipOnlySelection)
{
    Scene scene;
    QQuickItem *widget = scene.load(kSubtitle);
    ASSERT_TRUE(widget);
    scene.mouse(QEvent::MouseButtonPress, centreOfWord(widget, 3));
    scene.mouse(QEvent::MouseButtonRelease, centreOfWord(widget, 3));
    EXPECT_EQ(widget->property("selections").toStringList(), QStringList({"brown "}));

    // The tip word alone looks nothing up.
    scene.mouse(QEvent::MouseButtonPress, centreOfWord(widget, 1));
    scene.mouse(QEvent::MouseButtonRelease, centreOfWord(widget, 1));
    EXPECT_EQ(widget->property("selections").toStringList().size(), 1);
}

TEST(SubtitleWidget, emptySentenceStillDrawsAMinimumBox)
{
    Scene scene;
    QQuickItem *widget = scene.load("import Vesk\nSubtitleWidget { text: \"\" }");
    ASSERT_TRUE(widget);
    EXPECT_GE(widget->implicitWidth(), 200);
}

TEST(PlayerNativeSubtitle, tabFollowsTextAndShownFlag)
{
    Scene scene;
    QQuickItem *native = scene.load("import Vesk\nPlayerNativeSubtitle { text: \"\" }");
    ASSERT_TRUE(native);
    auto *tab = native->findChild<QQuickItem *>("nativeTab");
    auto *text = native->findChild<QQuickItem *>("nativeText");
    ASSERT_TRUE(tab && text);
    EXPECT_FALSE(tab->isVisible());
    EXPECT_FALSE(text->isVisible());
    native->setProperty("shown", false);
    scene.settle();
    EXPECT_TRUE(tab->isVisible());
    native->setProperty("shown", true);
    native->setProperty("text", QStringLiteral("سلام"));
    scene.settle();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_TRUE(text->isVisible());
}

TEST(SearchMovieInput, refusesShortSearches)
{
    Scene scene;
    QQuickItem *input = scene.load(R"(
import Vesk
SearchMovieInput { property var searches: []; initialText: "ab"; onSearch: t => searches.push(t) }
)");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->property("text").toString(), "ab");
    struct Row { QString text; bool searches; };
    int expected = 0;
    for (const Row &r : {Row{"ab", false}, Row{"", false}, Row{"abc", true}, Row{"   ", true}}) {
        input->setProperty("text", r.text);
        QMetaObject::invokeMethod(input, "submit");
        expected += r.searches ? 1 : 0;
        EXPECT_EQ(input->property("searches").toList().size(), expected) << r.text.toStdString();
        EXPECT_EQ(input->property("errorText").toString().isEmpty(), r.searches) << r.text.toStdString();
    }
}

TEST(WordTipStyle, kindsAndDescription)
{
    EXPECT_EQ(WordTipStyle::title(0), "Vocabulary");
    EXPECT_EQ(WordTipStyle::title(1), "Reference");
    EXPECT_EQ(WordTipStyle::title(5), "Pronunciation");
    EXPECT_EQ(WordTipStyle::color(0), QColor(0xFF4CAF50u));
    EXPECT_EQ(WordTipStyle::color(2), QColor(0xFFFF9800u));
    const QString html = WordTipStyle::descriptionHtml("<p dir=\"rtl\">x</p><img src=\"http://h/i.png\">");
    EXPECT_TRUE(html.startsWith("<html>") && html.endsWith("</html>"));
    EXPECT_TRUE(html.contains("style=\"direction:rtl;\""));
    EXPECT_FALSE(html.contains("img"));
}

TEST(DictionaryEntryPages, sortsDefinitionsAndWritesHeadings)
{
    const QVariantMap entry{
        {"i", 1}, {"t", "run"},
        {"d", QVariantList{
                  QVariantMap{{"i", 1}, {"t", "two"}, {"p", 2}},
                  QVariantMap{{"i", 2}, {"t", "zero"}, {"ot", ""}},
                  QVariantMap{{"i", 3}, {"t", "one"}, {"p", 1}, {"ot", "v"},
                              {"e", QVariantList{QVariantMap{{"t", "a"}, {"tt", "b"}}}}},
              }}};
    const QVariantList pages = DictionaryEntryPages::pages(entry);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].toMap()["heading"].toString(), "1- zero");
    EXPECT_EQ(pages[1].toMap()["heading"].toString(), "2- one (v) ");
    EXPECT_EQ(pages[2].toMap()["heading"].toString(), "3- two");
    EXPECT_EQ(pages[1].toMap()["examples"].toList().size(), 1);
    EXPECT_TRUE(DictionaryEntryPages::pages({{"i", 1}, {"t", "x"}}).isEmpty());
}

TEST(EntryViews, loadWithAnEntry)
{
    Scene scene;
    QQuickItem *view = scene.load(R"(
import Vesk
WordTipEntryWidget {
    width: 400
    entry: ({"i": 1, "t": "run", "d": [{"i": 1, "t": "to move fast", "p": 1,
             "e": [{"i": 1, "t": "Run!", "tt": "بدو"}, {"i": 2, "t": "He runs.", "tt": "او می دود"}],
             "pr": [{"i": 1, "t": "run into", "tt": "برخوردن", "p": 1}]}]})
}
)");
    ASSERT_TRUE(view);
    EXPECT_GT(view->implicitHeight(), 0);
}

} // namespace

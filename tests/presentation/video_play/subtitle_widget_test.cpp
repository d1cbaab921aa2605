/*
 * Builds small QML snippets in a real window and checks what they show, how they react to mouse
 * input and which language their texts are in. Scene owns the engine, window and item of one
 * snippet: load creates and lays it out, mouse and send feed it events, and results are read back
 * through properties and named children. Word positions must be read after the layout has settled,
 * because the drags aim at them. Two tests near the end need no window and call the style and
 * dictionary page helpers directly.
 */
#include "core/config/constants.h"
#include "core/util/localization.h"
#include "support/future_wait.h"
#include "widget/dictionary/dictionary_entry_pages.h"
#include "widget/video_play/word_tip_style.h"

#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Links the module's static plugin into the test binary, so that the snippets can resolve "import
// Vesk".
Q_IMPORT_QML_PLUGIN(VeskPlugin)

namespace {

// Loads one component of the module inside a window of its own.
struct Scene
{
    // Members are destroyed in reverse order: the item goes first, then its window, and the engine
    // last. Keep this order, since QML objects must not outlive their engine.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> object;

    // Returns null, after a recorded failure, when the QML does not compile, and also when the
    // root is not an item, so callers assert on the result. The pointer stays owned by the scene,
    // and a second load would destroy the first item.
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
        // This sets only the visual parent, which puts the item in the window; ownership stays
        // with object.
        item->setParentItem(window->contentItem());
        window->show();
        settle();
        return item;
    }
    // Runs pending events, then lays out every positioner now: a loaded machine
    // may not have polished the window yet, and word positions read before that
    // are stale.
    void settle()
    {
        // Several rounds, because handling one event may post others that a single pass leaves
        // waiting.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        if (window)
            polish(window->contentItem());
    }
    // Goes depth first, so that a positioner arranges children whose own layout is already done.
    static void polish(QQuickItem *item)
    {
        for (QQuickItem *child : item->childItems())
            polish(child);
        item->ensurePolished();
    }
    // One event, with nothing run after it: what a quick drag delivers.
    void send(QEvent::Type type, QPointF p)
    {
        const Qt::MouseButton button = Qt::LeftButton;
        // Holds the buttons still down after the event, which is none once the left one is
        // released.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, window->mapToGlobal(p), button, buttons, Qt::NoModifier);
        // Delivered synchronously, past the event queue, so the handlers have run when send
        // returns but posted work has not.
        QCoreApplication::sendEvent(window.get(), &e);
    }
    void mouse(QEvent::Type type, QPointF p)
    {
        send(type, p);
        settle();
    }
};

// Asks the widget's own wordItem function for the box of a token. Arguments and result travel as
// QVariant, the type untyped QML functions use. The point is in scene coordinates, which is what
// send expects as a position in the window. A missing word records a failure and gives the point
// (0, 0).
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

// Each selection the widget reports is added to selections, so a test can check both the text and
// how many came. The tip's "si" of 2 is a word number counted from 1, which puts it on "quick",
// token 1.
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

// The pointer jumps from "brown" to "the" without touching "quick", which therefore stays out.
// Coming back to "brown" neither adds it again nor drops it, and every word in the result is
// followed by a space.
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

// Moves that come one right after another, with no frame or layout pass between
// them, still land on the words under the pointer: marking a word must not
// rebuild the word boxes.
TEST(SubtitleWidget, quickDragKeepsTheWordBoxesInPlace)
{
    Scene scene;
    QQuickItem *widget = scene.load(kSubtitle);
    ASSERT_TRUE(widget);
    // All points are measured before the press, as asking for them during the drag would hide a
    // box that had moved.
    QList<QPointF> centres;
    // Token 2 is the line break and token 4 is empty. Blank points fill their places so that list
    // indexes stay equal to token numbers.
    for (int i = 0; i < 6; ++i)
        centres.append(i == 2 || i == 4 ? QPointF() : centreOfWord(widget, i));
    QVariant before;
    QMetaObject::invokeMethod(widget, "wordItem", Q_RETURN_ARG(QVariant, before), Q_ARG(QVariant, 3));
    scene.send(QEvent::MouseButtonPress, centres[5]);
    scene.send(QEvent::MouseMove, centres[3]);
    scene.send(QEvent::MouseMove, centres[0]);
    scene.send(QEvent::MouseMove, centres[3]);
    QVariant during;
    QMetaObject::invokeMethod(widget, "wordItem", Q_RETURN_ARG(QVariant, during), Q_ARG(QVariant, 3));
    // The same pointer means that the box was kept; a rebuilt box would be a different item even
    // if it looked alike.
    EXPECT_EQ(qvariant_cast<QQuickItem *>(before), qvariant_cast<QQuickItem *>(during));
    EXPECT_TRUE(qvariant_cast<QQuickItem *>(during)->property("wordSelected").toBool());
    scene.send(QEvent::MouseButtonRelease, centres[3]);
    scene.settle();
    EXPECT_EQ(widget->property("selections").toStringList(), QStringList({"the brown fox "}));
    // The release also takes the mark off the word, seen here on the very box fetched during the
    // drag.
    EXPECT_FALSE(qvariant_cast<QQuickItem *>(during)->property("wordSelected").toBool());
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
    // The count is still 1 from the click on "brown", so the click on "quick" reported nothing.
    EXPECT_EQ(widget->property("selections").toStringList().size(), 1);
}

TEST(SubtitleWidget, emptySentenceStillDrawsAMinimumBox)
{
    Scene scene;
    QQuickItem *widget = scene.load("import Vesk\nSubtitleWidget { text: \"\" }");
    ASSERT_TRUE(widget);
    // With no words to measure, the width has to come from a lower limit in the widget.
    EXPECT_GE(widget->implicitWidth(), 200);
}

// With empty text the tab starts out hidden. Setting shown to false brings it up even without
// text, and with shown true it is there as soon as there is text.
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

// The limit is three characters counted without trimming, so three spaces pass while "ab" is
// refused.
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
        // The list of searches grows over the rows, so a refused row must leave the running total
        // as it was.
        expected += r.searches ? 1 : 0;
        EXPECT_EQ(input->property("searches").toList().size(), expected) << r.text.toStdString();
        // The error text is set exactly on the refused rows, so "abc" also has to clear the error
        // left by the empty text before it.
        EXPECT_EQ(input->property("errorText").toString().isEmpty(), r.searches) << r.text.toStdString();
    }
}

// Texts come from the string table in the interface's language, the side tip
// opens away from the text's start, and the logo card uses the logo font.
TEST(PlayerTexts, followTheInterfaceLanguage)
{
    auto &l10n = Localization::instance();
    // Stores nothing and reports success at once, so changing the language here leaves no saved
    // setting.
    auto save = [](const QString &) { return QtFuture::makeReadyFuture(); };
    // The instance is shared by the whole process and may already have been loaded by another
    // test.
    if (!l10n.isLoaded()) {
        ASSERT_TRUE(waitFor(l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"), QStringLiteral("en_US"), save)));
    }
    struct Row
    {
        QString locale;
        QString search;
        QString example;
        QString tipDirection;
    };
    const Row rows[] = {
        {QStringLiteral("en_US"), QStringLiteral("Search"), QStringLiteral("Example"), QStringLiteral("left")},
        {QStringLiteral("fa_IR"), QStringLiteral("جستجو"), QStringLiteral("مثال"), QStringLiteral("right")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale.toStdString());
        // The language must be in place before the scenes load, since their texts are read right
        // after loading.
        ASSERT_TRUE(waitFor(l10n.setLocale(row.locale)));
        Scene scene;
        QQuickItem *input = scene.load("import Vesk\nSearchMovieInput {}");
        ASSERT_TRUE(input);
        auto *field = input->findChild<QQuickItem *>("searchField");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->property("placeholderText").toString(), row.search);

        Scene examples;
        QQuickItem *widget = examples.load(
            "import Vesk\nDictionaryEntryExampleWidget { width: 300; examples: [{\"t\": \"Run!\", \"tt\": \"x\"}] }");
        ASSERT_TRUE(widget);
        auto *heading = widget->findChild<QQuickItem *>("exampleHeading");
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->property("text").toString(), row.example);

        Scene side;
        QQuickItem *tip = side.load("import Vesk\nSideWordTipWidget { tip: ({\"wt\": \"quick\", \"tt\": 1}) }");
        ASSERT_TRUE(tip);
        auto *popup = tip->findChild<QObject *>("tipPopup");
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->property("direction").toString(), row.tipDirection);
    }
    // Puts English back, because the language is shared with tests that run later in the same
    // process.
    ASSERT_TRUE(waitFor(l10n.setLocale(QStringLiteral("en_US"))));

    Scene logo;
    QQuickItem *card = logo.load("import Vesk\nPlayerBackgroundLogo {}");
    ASSERT_TRUE(card);
    auto *text = card->findChild<QQuickItem *>("logoText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("font").value<QFont>().family(), Constants::LOGO_FONT);
}

// The description is wrapped as a whole HTML document, its dir attribute is turned into a
// direction style, and images are dropped.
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

// Pages follow "p", not "i" or list order, and a definition without "p" comes first. The heading
// number is the place after sorting, so "two" with p 2 becomes 3. A non-empty "ot" is added in
// brackets with a space after it, and an empty one adds nothing.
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
    // An entry without "d" has no definitions and gives no pages.
    EXPECT_TRUE(DictionaryEntryPages::pages({{"i", 1}, {"t", "x"}}).isEmpty());
}

// A height above 0 shows that an entry with a definition, examples and a "pr" list loads and takes
// up room.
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

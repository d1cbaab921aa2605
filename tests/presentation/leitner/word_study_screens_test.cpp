// The dictionary, Leitner and review screens in the root view under a real
// display (Xvfb), over real boxes and the loopback server.
#include <QQmlEngine> // before the registration macros of the headers below

#include "word_study_fixture.h"

#include "app/di/view_model_factory_impl.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_router.h"
#include "core/util/localization.h"
#include "presentation/base/global_provider.h"
#include "presentation/page/dictionary/dictionary_view_model.h"
#include "presentation/page/leitner/leitner_view_model.h"
#include "presentation/resource/strings.h"
#include "widget/common/dialog/dialog_presenter.h"
#include "support/quick_items.h"
#include "app/text_contrast.h"

#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

class WordStudyScreens : public WordStudyFixture
{
protected:
    void SetUp() override
    {
        WordStudyFixture::SetUp();
        awaitFuture(entries->insertOrUpdateAsync(
            12, DictionaryEntry(12, QStringLiteral("run"), {},
                                {DictionarySteam(5, QStringLiteral("run")), DictionarySteam(6, QStringLiteral("running"))})));
        awaitFuture(entries->insertOrUpdateAsync(
            13, DictionaryEntry(13, QStringLiteral("rune"), {}, {DictionarySteam(7, QStringLiteral("rune"))})));
        awaitFuture(entries->indexReady());
        titles[12] = QStringLiteral("run");
        titles[13] = QStringLiteral("rune");
        formsOf[12] = {QStringLiteral("run"), QStringLiteral("running")};

        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        router = std::make_shared<AppRouter>();
        c.registerSingleton<AppRouter>(router);
        c.registerFactory<DictionaryViewModel>(
            [this](ServiceLocator &) { return std::make_shared<DictionaryViewModel>(dictionary, leitnerRepository); });
        c.registerFactory<LeitnerViewModel>([this](ServiceLocator &) {
            return std::make_shared<LeitnerViewModel>(leitnerRepository, dictionary, [this] { return now; });
        });

        auto &l10n = Localization::instance();
        auto save = [](const QString &) { return QtFuture::makeReadyFuture(); };
        if (!l10n.isLoaded())
            ASSERT_TRUE(waitFor(l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"),
                                          QStringLiteral("en_US"), save)));
        ASSERT_TRUE(waitFor(l10n.setLocale(QStringLiteral("en_US"))));
    }
    void TearDown() override
    {
        while (ArtDialogState *s = openDialog())
            s->dismiss();
        window.reset();
        engine.reset();
        ServiceLocator::instance().reset();
        WordStudyFixture::TearDown();
    }

    void show(const QString &location)
    {
        router->go(location);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Vesk/MyApp.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(1000, 760);
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [this] { ++frames; },
                         Qt::DirectConnection);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }, 5000));
        ASSERT_TRUE(waitForPage());
    }
    QQuickItem *topPage()
    {
        QList<QQuickItem *> loaders;
        collectNamed(window->contentItem(), QStringLiteral("page%1").arg(router->topKey()), loaders);
        for (auto *loader : loaders)
            if (auto *item = loader->property("item").value<QQuickItem *>())
                return item;
        return nullptr;
    }
    bool waitForPage() { return waitUntil([&] { return topPage() != nullptr; }, 15000); }
    QList<QQuickItem *> all(const QString &name, QQuickItem *in = nullptr)
    {
        QList<QQuickItem *> out;
        collectNamed(in ? in : window->contentItem(), name, out);
        return out;
    }
    QQuickItem *named(const QString &name, QQuickItem *in = nullptr) { return all(name, in).value(0); }
    QQuickItem *visibleNamed(const QString &name)
    {
        for (QQuickItem *item : all(name))
            if (item->isVisible())
                return item;
        return nullptr;
    }
    template<class T>
    T *viewModelOf(QQuickItem *page)
    {
        return page ? qobject_cast<T *>(page->property("viewModel").value<QObject *>()) : nullptr;
    }
    // Waits until a frame drawn from now on has been shown: items that just came have their
    // places only once a frame has been prepared (the columns place their children then).
    bool waitForFrame()
    {
        const int before = frames;
        window->update();
        return waitUntil([&] { return frames > before; }, 20000);
    }
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        ASSERT_TRUE(waitForFrame());
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // The dialog card on top has grown to its full size (its entrance has ended).
    bool waitDialogShown()
    {
        return waitUntil([&] {
            QQuickItem *card = visibleNamed(QStringLiteral("artDialog"));
            return card && card->scale() == 1.0 && card->opacity() == 1.0;
        }, 10000);
    }
    void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            if (*c >= 'A' && *c <= 'Z')
                QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key(Qt::Key_A + (*c - 'A')), QString(QLatin1Char(*c)),
                                    Qt::ShiftModifier);
            else
                QTest::keyClick(window.get(), *c);
        }
    }
    static ArtDialogState *openDialog()
    {
        auto *host = dynamic_cast<DialogPresenter *>(ArtSweetAlert::presenter());
        auto *top = host ? qobject_cast<ArtDialogState *>(host->top()) : nullptr;
        return top && !top->isFinished() ? top : nullptr;
    }
    bool waitDialog() { return waitUntil([&] { return openDialog() != nullptr; }, 10000); }
    // On the dictionary page: the entry looked up, its save button pressed, the category dialog open.
    void pressSaveOnEntry(qint64 entryId)
    {
        auto *vm = viewModelOf<DictionaryViewModel>(topPage());
        ASSERT_TRUE(vm);
        ASSERT_TRUE(waitFor(vm->getWord(entryId)));
        ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("saveToCategoryButton")) != nullptr; }));
        click(visibleNamed(QStringLiteral("saveToCategoryButton")));
        ASSERT_TRUE(waitDialog());
    }
    QString textOf(const QString &name, QQuickItem *in = nullptr)
    {
        QQuickItem *item = named(name, in);
        return item ? item->property("text").toString() : QString();
    }
    void shoot(const QString &name)
    {
        const QString dir = QStringLiteral(VESK_BINARY_DIR "/screenshots/word_study");
        QDir().mkpath(dir);
        window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The review card on screen shows this entry: its title, and its definitions panel draws its
    // page (the blur over it is of the page, not of the bare panel); with `revealed`, the entry's
    // first definition is drawn inside the panel where it can be read.
    void expectCardDrawn(const QString &title, bool revealed)
    {
        SCOPED_TRACE(title.toStdString());
        QQuickItem *card = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            card = visibleNamed(QStringLiteral("reviewCard"));
            return card && textOf(QStringLiteral("reviewCardTitle"), card) == title;
        }, 15000)) << "the card shows " << (card ? textOf(QStringLiteral("reviewCardTitle"), card).toStdString() : "nothing");
        QQuickItem *panel = named(QStringLiteral("definitionsPanel"), card);
        ASSERT_TRUE(panel && panel->isVisible());
        ASSERT_TRUE(waitUntil([&] { return (visibleNamed(QStringLiteral("definitionsCover")) == nullptr) == revealed; }));
        const QString heading = QStringLiteral("1- meaning of ") + title;
        const QColor panelColour = panel->property("color").value<QColor>();
        // The page is drawn over the panel: few pixels of the panel's top band (where the page's
        // first heading lies) keep the panel's own colour.
        const auto bareShare = [&](const QImage &image) {
            const QRect box = panel->mapRectToScene(QRectF(0, 0, panel->width(), std::min<qreal>(16, panel->height())))
                                  .toAlignedRect()
                                  .intersected(image.rect());
            int bare = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    bare += std::abs(p.red() - panelColour.red()) <= 3 && std::abs(p.green() - panelColour.green()) <= 3
                            && std::abs(p.blue() - panelColour.blue()) <= 3;
                }
            return box.isEmpty() ? 1.0 : double(bare) / (box.width() * box.height());
        };
        // The heading's text item inside the panel, and the light pixels of its glyphs there.
        const auto inkOfHeading = [&](const QImage &image) {
            QList<QQuickItem *> texts;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (item->inherits("QQuickText") && item->property("text").toString() == heading)
                    texts << item;
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(panel);
            const QRectF panelBox = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            int ink = 0;
            for (QQuickItem *text : texts) {
                bool shown = true;
                for (QQuickItem *p = text; p && p != panel; p = p->parentItem())
                    shown = shown && p->isVisible() && p->opacity() > 0.5;
                const QRect box = (text->mapRectToScene(QRectF(0, 0, text->width(), text->height())) & panelBox)
                                      .toAlignedRect()
                                      .intersected(image.rect());
                if (!shown || box.width() < 20)
                    continue;
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x)
                        ink += image.pixelColor(x, y).lightness() > 160;
            }
            return ink;
        };
        double bare = 1;
        int ink = 0;
        const bool drawn = waitUntil([&] {
            if (!waitForFrame())
                return false;
            const QImage image = window->grabWindow();
            bare = bareShare(image);
            ink = inkOfHeading(image);
            return bare < 0.5 && (!revealed || ink >= 15);
        }, 10000);
        EXPECT_TRUE(drawn) << "share of bare panel " << bare << ", light pixels of \"" << heading.toStdString()
                           << "\" " << ink;
    }
    // The card's definitions shown, as the button under the blur does.
    void revealDefinitions()
    {
        QQuickItem *button = visibleNamed(QStringLiteral("viewDefinitionButton"));
        ASSERT_TRUE(button);
        click(button);
        ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("definitionsCover")) == nullptr; }));
    }
    void pressAnswer(bool known)
    {
        QQuickItem *button = visibleNamed(known ? QStringLiteral("knownButton") : QStringLiteral("notKnownButton"));
        ASSERT_TRUE(button);
        // It may lie below the fold of the page: pressed as a click would.
        QMetaObject::invokeMethod(button, "clicked");
    }

    std::shared_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::atomic<int> frames = 0;
};

TEST_F(WordStudyScreens, DictionaryTypesPicksAndShowsTheEntryWithItsChips)
{
    show(QStringLiteral("/dicionary"));
    QQuickItem *field = named(QStringLiteral("dictionarySearchField"));
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    typeText("runn");
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("suggestion_0")) != nullptr; }));
    // Picked by the keyboard, past the loading overlay.
    QTest::keyClick(window.get(), Qt::Key_Down);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("entryTitle")) == QLatin1String("run"); }, 15000));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("running"));
    QQuickItem *typed = named(QStringLiteral("formChip_running"));
    QQuickItem *other = named(QStringLiteral("formChip_run"));
    ASSERT_TRUE(typed && other);
    EXPECT_EQ(typed->property("color").value<QColor>(), QColor("#FF9800"));
    EXPECT_NE(other->property("color").value<QColor>(), QColor("#FF9800"));
    EXPECT_FALSE(visibleNamed(QStringLiteral("suggestionsPanel"))) << "a pick closes the list";
    // The chips' row is centred on the panel (placed when the frame is prepared).
    QQuickItem *chips = named(QStringLiteral("formChips"));
    ASSERT_TRUE(chips);
    qreal left = 0, right = 0;
    const bool centred = waitUntil([&] {
        left = std::min(typed->x(), other->x());
        right = std::max(typed->x() + typed->width(), other->x() + other->width());
        return chips->width() > 0 && std::abs((left + right) / 2 - chips->width() / 2) <= 1.0;
    }, 5000);
    EXPECT_TRUE(centred) << left << " " << right << " of " << chips->width();
    shoot(QStringLiteral("dictionary_entry"));
    // Both chips' words stand out from their chips, the marked one's from its orange.
    {
        ASSERT_TRUE(waitForFrame());
        int measured = 0;
        const QStringList faults = contrast::faults(window.get(), window->grabWindow(), chips, &measured);
        EXPECT_EQ(measured, 2);
        EXPECT_TRUE(faults.isEmpty()) << "hard to read:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }

    // A delayed pick overtaken by a second one: only the second's entry shows.
    delays[12] = 1500;
    auto *vm = viewModelOf<DictionaryViewModel>(topPage());
    ASSERT_TRUE(vm);
    vm->pick(12, QStringLiteral("run"));
    vm->pick(13, QStringLiteral("rune"));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(12) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("entryTitle")) == QLatin1String("rune"); }, 15000));
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() > 2000; }, 5000);
    EXPECT_EQ(textOf(QStringLiteral("entryTitle")), QStringLiteral("rune"));
    EXPECT_FALSE(visibleNamed(QStringLiteral("pageLoading")));

    // Nothing found.
    field->setProperty("text", QString());
    field->forceActiveFocus();
    typeText("qq");
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("suggestionsNotFound")) != nullptr; }));
}

// What is drawn as chosen is what Return picks: the first suggestion as soon as the list comes,
// then the row the arrow keys move to.
TEST_F(WordStudyScreens, DictionaryReturnPicksTheRowDrawnAsChosen)
{
    show(QStringLiteral("/dicionary"));
    auto *vm = viewModelOf<DictionaryViewModel>(topPage());
    QQuickItem *field = named(QStringLiteral("dictionarySearchField"));
    ASSERT_TRUE(vm && field);
    const auto drawnAsChosen = [&] {
        QStringList rows;
        for (QQuickItem *row : all(QStringLiteral("suggestion_0")) + all(QStringLiteral("suggestion_1"))
                 + all(QStringLiteral("suggestion_2")))
            if (row->isVisible() && row->property("highlighted").toBool())
                rows << row->objectName();
        return rows;
    };
    const auto typeAnew = [&](const char *text) {
        field->setProperty("text", QString());
        field->forceActiveFocus();
        typeText(text);
        return waitUntil([&] {
            return vm->suggestionsText() == QLatin1String(text) && visibleNamed(QStringLiteral("suggestion_0"));
        });
    };

    ASSERT_TRUE(typeAnew("run"));
    ASSERT_EQ(vm->suggestions().size(), 3);
    EXPECT_EQ(drawnAsChosen(), QStringList{QStringLiteral("suggestion_0")});
    const QVariantMap first = vm->suggestions().at(0).toMap();
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return field->property("text").toString() == first.value("text").toString(); }))
        << "Return at once picks the first suggestion";
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("entryTitle")) == first.value("entryText").toString(); },
                          15000));

    ASSERT_TRUE(typeAnew("run"));
    QTest::keyClick(window.get(), Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return drawnAsChosen() == QStringList{QStringLiteral("suggestion_1")}; }))
        << drawnAsChosen().join(QLatin1Char(' ')).toStdString();
    const QVariantMap second = vm->suggestions().at(1).toMap();
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return field->property("text").toString() == second.value("text").toString(); }));
    EXPECT_FALSE(visibleNamed(QStringLiteral("suggestionsPanel")));
}

// The list keeps the box's order, where "rung" comes before "run" (and "Rundle" before "Run");
// the row whose text is the typed word is the one drawn as chosen and the one Return opens, and
// a prefix that is no word of the list leaves the first row chosen.
TEST_F(WordStudyScreens, DictionaryChoosesTheTypedWordsOwnRow)
{
    awaitFuture(entries->insertOrUpdateAsync(
        11, DictionaryEntry(11, QStringLiteral("ring"), {}, {DictionarySteam(4, QStringLiteral("rung"))})));
    // Capitalised forms, listed for a capitalised word: "Rundle" before "Run".
    awaitFuture(entries->insertOrUpdateAsync(
        15, DictionaryEntry(15, QStringLiteral("Rundle"), {}, {DictionarySteam(3, QStringLiteral("Rundle"))})));
    awaitFuture(entries->insertOrUpdateAsync(
        16, DictionaryEntry(16, QStringLiteral("Run"), {}, {DictionarySteam(9, QStringLiteral("Run"))})));
    awaitFuture(entries->indexReady());
    titles[11] = QStringLiteral("ring");
    titles[15] = QStringLiteral("Rundle");
    titles[16] = QStringLiteral("Run");
    show(QStringLiteral("/dicionary"));
    auto *vm = viewModelOf<DictionaryViewModel>(topPage());
    QQuickItem *field = named(QStringLiteral("dictionarySearchField"));
    ASSERT_TRUE(vm && field);
    const struct
    {
        const char *typed;
        const char *first;  // the list's first row
        const char *chosen; // the chosen row's text
        const char *opens;  // the entry Return opens
    } cases[] = {{"run", "rung", "run", "run"}, {"Run", "Rundle", "Run", "Run"}, {"ru", "rung", "rung", "ring"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        field->setProperty("text", QString());
        field->forceActiveFocus();
        typeText(c.typed);
        ASSERT_TRUE(waitUntil([&] {
            return vm->suggestionsText() == QLatin1String(c.typed) && visibleNamed(QStringLiteral("suggestion_0"));
        })) << "typed \"" << field->property("text").toString().toStdString() << "\", listed for \""
            << vm->suggestionsText().toStdString() << "\"";
        ASSERT_GE(vm->suggestions().size(), 2);
        EXPECT_EQ(vm->suggestions().at(0).toMap().value("text").toString(), QString::fromLatin1(c.first))
            << "the list keeps the box's order";
        QStringList drawn;
        for (int row = 0; row < vm->suggestions().size(); ++row)
            for (QQuickItem *item : all(QStringLiteral("suggestion_%1").arg(row)))
                if (item->isVisible() && item->property("highlighted").toBool())
                    drawn << vm->suggestions().at(row).toMap().value("text").toString();
        EXPECT_EQ(drawn, QStringList{QString::fromLatin1(c.chosen)});
        QTest::keyClick(window.get(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("entryTitle")) == QLatin1String(c.opens); }, 15000))
            << "opened " << textOf(QStringLiteral("entryTitle")).toStdString();
        EXPECT_EQ(field->property("text").toString(), QString::fromLatin1(c.chosen));
    }
}

TEST_F(WordStudyScreens, DictionarySavesIntoTheTickedCategoriesAndReportsARefusedAdd)
{
    awaitFuture(categories->insertOrUpdateAsync(1, SavedWordCategory(0, QStringLiteral("holds run"),
                                                                     {SavedWord::build("run", 12, now)}, 1)));
    awaitFuture(categories->insertOrUpdateAsync(2, SavedWordCategory(QStringLiteral("films"), 2)));
    reopenStoreOnFaultyDisk();
    show(QStringLiteral("/dicionary"));
    SnackBarRecorder snackBars; // after the root view, which installs its own messenger
    ASSERT_NO_FATAL_FAILURE(pressSaveOnEntry(12));
    // Both boxes ticked on the dialog's form, which shows inside the dialog.
    QObject *form = openDialog()->customColumns().value(0).value<QObject *>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->property("categories").toList().size(), 2);
    ASSERT_TRUE(waitDialogShown());
    for (const char *box : {"category_1", "category_2"}) {
        QQuickItem *check = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (check = visibleNamed(QString::fromLatin1(box))) != nullptr; })) << box;
        click(check);
    }
    shoot(QStringLiteral("dictionary_category_dialog"));
    EXPECT_EQ(form->property("checked").toMap().size(), 2);
    openDialog()->confirm();
    ASSERT_TRUE(waitUntil([&] {
        const auto c = categories->get(2);
        return c && c->words.size() == 1;
    }));
    EXPECT_EQ(categories->get(1)->words.size(), 1);
    // The box shows a put before its bytes reach the file; puts are written in order, so once
    // the shown record put again is written, so is the dialog's.
    awaitFuture(categoryBox->put(2, *categories->get(2)));

    // Add to the Leitner box: asked first, and a refused write is reported.
    *diskFull = true;
    click(visibleNamed(QStringLiteral("addToLeitnerButton")));
    ASSERT_TRUE(waitDialog());
    EXPECT_EQ(openDialog()->title(), Strings::are_you_sure());
    openDialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return !snackBars.shown.isEmpty(); }));
    EXPECT_EQ(snackBars.shown.last().message, QStringLiteral("error"));
    *diskFull = false;
    reopenStore();
    EXPECT_TRUE(leitner->getAll().isEmpty());
}

// In the Persian interface each category's row of the dialog stands by its name's own direction:
// a Persian name at the right after its box, a Latin one read left to right after its box at the left.
TEST_F(WordStudyScreens, DictionaryCategoryNamesStandByTheirOwnDirection)
{
    awaitFuture(categories->insertOrUpdateAsync(1, SavedWordCategory(QStringLiteral("بدون دسته‌بندی"), 1)));
    awaitFuture(categories->insertOrUpdateAsync(2, SavedWordCategory(QStringLiteral("Films and series"), 2)));
    auto &l10n = Localization::instance();
    ASSERT_TRUE(waitFor(l10n.setLocale(QStringLiteral("fa_IR"))));
    struct Restore
    {
        ~Restore() { waitFor(Localization::instance().setLocale(QStringLiteral("en_US"))); }
    } restore;
    show(QStringLiteral("/dicionary"));
    ASSERT_NO_FATAL_FAILURE(pressSaveOnEntry(12));
    ASSERT_TRUE(waitDialogShown());

    const struct
    {
        const char *row;
        bool boxAtTheLeft;
        int textAlignment;
    } rows[] = {{"category_1", false, Qt::AlignRight}, {"category_2", true, Qt::AlignLeft}};
    for (const auto &r : rows) {
        QQuickItem *row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = visibleNamed(QString::fromLatin1(r.row))) != nullptr; })) << r.row;
        auto *box = row->property("indicator").value<QQuickItem *>();
        auto *label = row->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(box && label) << r.row;
        ASSERT_TRUE(waitForFrame());
        const qreal boxCentre = box->x() + box->width() / 2;
        EXPECT_EQ(boxCentre < row->width() / 2, r.boxAtTheLeft) << r.row << ": box at " << box->x();
        EXPECT_EQ(label->property("effectiveHorizontalAlignment").toInt(), r.textAlignment) << r.row;
    }
    shoot(QStringLiteral("dictionary_category_dialog_fa"));
    openDialog()->dismiss();
}

// Entry ids and category keys run to 0xFFFFFFFF, and QML hands numbers past 2^31
// back as doubles: an entry picked, added to the Leitner box or saved into a
// category reaches the server and the boxes under its own full value.
TEST_F(WordStudyScreens, DictionaryKeepsIdsPast31Bits)
{
    constexpr qint64 kEntry = 3000000000;
    awaitFuture(entries->insertOrUpdateAsync(
        kEntry, DictionaryEntry(kEntry, QStringLiteral("zebra"), {}, {DictionarySteam(8, QStringLiteral("zebra"))})));
    awaitFuture(entries->indexReady());
    titles[kEntry] = QStringLiteral("zebra");
    show(QStringLiteral("/dicionary"));

    QQuickItem *field = named(QStringLiteral("dictionarySearchField"));
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    typeText("zeb");
    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = visibleNamed(QStringLiteral("suggestion_0"))) != nullptr; }));
    click(row);
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("entryTitle")) == QLatin1String("zebra"); }, 15000));
    EXPECT_EQ(requestsFor(kEntry), 1) << "the entry is asked for by its own id";

    click(visibleNamed(QStringLiteral("addToLeitnerButton")));
    ASSERT_TRUE(waitDialog());
    openDialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return leitner->getAll().size() == 1; }));
    EXPECT_EQ(leitner->getAll().first()->entryId, kEntry);
}

TEST_F(WordStudyScreens, DictionarySavesIntoACategoryKeyedPast31Bits)
{
    constexpr qint64 kEntry = 3000000000;
    constexpr qint64 kCategory = 3000000001;
    awaitFuture(categories->insertOrUpdateAsync(kCategory, SavedWordCategory(QStringLiteral("animals"), 2)));
    titles[kEntry] = QStringLiteral("zebra");
    show(QStringLiteral("/dicionary"));
    ASSERT_NO_FATAL_FAILURE(pressSaveOnEntry(kEntry));
    ASSERT_TRUE(waitDialogShown());
    QQuickItem *check = nullptr;
    const QString box = QStringLiteral("category_%1").arg(kCategory);
    ASSERT_TRUE(waitUntil([&] { return (check = visibleNamed(box)) != nullptr; })) << "the category's row";
    click(check);
    openDialog()->confirm();
    ASSERT_TRUE(waitUntil([&] {
        const auto c = categories->get(kCategory);
        return c && c->words.size() == 1;
    }));
    EXPECT_EQ(categories->get(kCategory)->words.first().entryId, kEntry);
}

TEST_F(WordStudyScreens, LeitnerCardsAddDialogAndDelete)
{
    awaitFuture(categories->insertOrUpdateAsync(1, SavedWordCategory(QStringLiteral("no_category"), 1)));
    addWord(1, 2, 12, 3 * kDay);
    addWord(2, 4, 13, 9 * kDay);
    reopenStoreOnFaultyDisk();
    show(QStringLiteral("/leitner"));
    SnackBarRecorder snackBars;
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("leitnerBox_4")) != nullptr; }));
    QQuickItem *box4 = named(QStringLiteral("leitnerBox_4"));
    QQuickItem *box2 = named(QStringLiteral("leitnerBox_2"));
    EXPECT_TRUE(named(QStringLiteral("reviewButton"), box4)->isVisible());
    EXPECT_FALSE(named(QStringLiteral("reviewButton"), box2)->isVisible());
    EXPECT_TRUE(textOf(QStringLiteral("dueCount"), box2).endsWith(QLatin1String(" 1")));
    shoot(QStringLiteral("leitner_boxes"));

    // The add dialog: no 21st character, and an empty name keeps it open. The category cards
    // come a few frames after the page.
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("addCategoryButton")) != nullptr; }));
    click(named(QStringLiteral("addCategoryButton")));
    ASSERT_TRUE(waitDialog());
    ArtDialogState *dialog = openDialog();
    QObject *form = dialog->customColumns().value(0).value<QObject *>();
    ASSERT_TRUE(form);
    auto *nameField = form->property("field").value<QObject *>();
    ASSERT_TRUE(nameField);
    dialog->confirm();
    QCoreApplication::processEvents();
    EXPECT_EQ(openDialog(), dialog) << "empty: stays open";
    EXPECT_EQ(form->property("errorText").toString(), Strings::required_field());
    QMetaObject::invokeMethod(nameField, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("abcdefghijklmnopqrstuvwxyz")));
    EXPECT_EQ(nameField->property("text").toString(), QStringLiteral("abcdefghijklmnopqrst")) << "no 21st character";
    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("category_2")) != nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("categoryName"), named(QStringLiteral("category_2"))),
              QStringLiteral("abcdefghijklmnopqrst"));

    // Delete: cancelled, refused by the disk, confirmed.
    auto pressDelete = [&] {
        click(named(QStringLiteral("deleteCategoryButton"), named(QStringLiteral("category_2"))));
        EXPECT_TRUE(waitDialog());
    };
    pressDelete();
    openDialog()->cancel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(named(QStringLiteral("category_2")));
    *diskFull = true;
    pressDelete();
    openDialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return !snackBars.shown.isEmpty(); }));
    EXPECT_TRUE(named(QStringLiteral("category_2"))) << "refused: stays listed";
    *diskFull = false;
    pressDelete();
    openDialog()->confirm();
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("category_2")) == nullptr; }));

}

// The review changes the listed words in place; back on the Leitner screen the
// words read again must still reach the cards.
TEST_F(WordStudyScreens, CountsAfterAReviewShowOnReturn)
{
    addWord(1, 2, 12, 3 * kDay);
    addWord(2, 4, 13, 9 * kDay);
    show(QStringLiteral("/leitner"));
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("leitnerBox_4")) != nullptr; }));
    const QPointer<QQuickItem> box4 = named(QStringLiteral("leitnerBox_4"));
    // Review box 4, answer known, come back: the counts show the answer.
    click(named(QStringLiteral("reviewButton"), named(QStringLiteral("leitnerBox_4"))));
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(QLatin1String("/leitner/leitner_review")); }));
    ASSERT_TRUE(waitForPage());
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("knownButton")) != nullptr; }, 15000));
    EXPECT_EQ(textOf(QStringLiteral("reviewCardTitle")), QStringLiteral("rune"));
    EXPECT_TRUE(visibleNamed(QStringLiteral("definitionsCover")));
    click(visibleNamed(QStringLiteral("viewDefinitionButton")));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("definitionsCover")) == nullptr; }));
    shoot(QStringLiteral("review_card"));
    // The button may lie below the fold of the page: pressed as a click would.
    QMetaObject::invokeMethod(visibleNamed(QStringLiteral("knownButton")), "clicked");
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("emptyBoxNotice")) != nullptr; }, 15000));
    shoot(QStringLiteral("review_empty"));
    router->pop();
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *b5 = named(QStringLiteral("leitnerBox_5"));
        return b5 && textOf(QStringLiteral("wordCount"), b5).endsWith(QLatin1String(" 1"));
    }));
    EXPECT_TRUE(textOf(QStringLiteral("wordCount"), named(QStringLiteral("leitnerBox_4"))).endsWith(QLatin1String(" 0")));
    // The counts changed on the cards the screen made at first, not on cards made anew.
    EXPECT_EQ(named(QStringLiteral("leitnerBox_4")), box4.data());
    EXPECT_TRUE(named(QStringLiteral("reviewButton"), named(QStringLiteral("leitnerBox_2")))->isVisible())
        << "box 2 is now the highest with due words";
}

// Every card of a review shows its entry's definitions, under the blur and once shown: each due
// word of a box in turn (the two answers), a word a strip chip brings up, and a category's words
// (an id past 2^31 and a small one). The card's word forms stand centred.
TEST_F(WordStudyScreens, EveryReviewCardShowsItsDefinitions)
{
    constexpr qint64 kZebra = 3000000000;
    titles[kZebra] = QStringLiteral("zebra");
    addWord(1, 1, 12, 3 * kDay);
    addWord(2, 1, 13, 3 * kDay);
    addWord(3, 1, 21, 3 * kDay);
    awaitFuture(categories->insertOrUpdateAsync(
        5, SavedWordCategory(0, QStringLiteral("animals"),
                             {SavedWord::build(QStringLiteral("zebra"), kZebra, now), SavedWord::build(QStringLiteral("run"), 12, now)}, 5)));
    show(QStringLiteral("/leitner"));
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("leitnerBox_1")) != nullptr; }));
    click(named(QStringLiteral("reviewButton"), named(QStringLiteral("leitnerBox_1"))));
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(QLatin1String("/leitner/leitner_review")); }));
    ASSERT_TRUE(waitForPage());

    // The first card, its forms a centred wrap.
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("run"), false));
    {
        QQuickItem *forms = visibleNamed(QStringLiteral("reviewCardForms"));
        ASSERT_TRUE(forms);
        qreal left = forms->width(), right = 0;
        ASSERT_TRUE(waitUntil([&] {
            left = forms->width(), right = 0;
            for (QQuickItem *chip : forms->childItems())
                if (chip->isVisible() && chip->width() > 0) {
                    left = std::min(left, chip->x());
                    right = std::max(right, chip->x() + chip->width());
                }
            return right > left && std::abs((left + right) / 2 - forms->width() / 2) <= 1.0;
        }, 5000)) << "forms drawn from " << left << " to " << right << " of " << forms->width();
        ASSERT_TRUE(waitForFrame());
        int measured = 0;
        const QStringList faults = contrast::faults(window.get(), window->grabWindow(), forms, &measured);
        EXPECT_EQ(measured, 2);
        EXPECT_TRUE(faults.isEmpty()) << "hard to read:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(revealDefinitions());
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("run"), true));
    shoot(QStringLiteral("review_first_card"));
    pressAnswer(false);

    // The second due word, then the third brought up by its chip while the second is answered.
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("rune"), false));
    ASSERT_NO_FATAL_FAILURE(revealDefinitions());
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("rune"), true));
    shoot(QStringLiteral("review_second_card"));
    click(named(QStringLiteral("reviewChip_2")));
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("word21"), false));
    ASSERT_NO_FATAL_FAILURE(revealDefinitions());
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("word21"), true));
    pressAnswer(true);
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("word21"), false));
    ASSERT_NO_FATAL_FAILURE(revealDefinitions());
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("word21"), true));
    pressAnswer(true);
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("emptyBoxNotice")) != nullptr; }, 15000));
    EXPECT_EQ(leitner->get(1)->step, 1);
    EXPECT_EQ(leitner->get(2)->step, 2) << "the chip's word was shown, the word under review answered";
    EXPECT_EQ(leitner->get(3)->step, 2);

    // A category's review: its first word's card, then its second by the chip.
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("category_5")) != nullptr && router->location() == QLatin1String("/leitner"); }));
    click(named(QStringLiteral("category_5")));
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(QLatin1String("/leitner/leitner_review")); }));
    ASSERT_TRUE(waitForPage());
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("zebra"), false));
    ASSERT_NO_FATAL_FAILURE(revealDefinitions());
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("zebra"), true));
    EXPECT_FALSE(visibleNamed(QStringLiteral("answerButtons")));
    click(named(QStringLiteral("reviewChip_1")));
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("run"), false));
    ASSERT_NO_FATAL_FAILURE(revealDefinitions());
    ASSERT_NO_FATAL_FAILURE(expectCardDrawn(QStringLiteral("run"), true));
    shoot(QStringLiteral("review_category_card"));
}

// Twenty categories: the dialog's list scrolls inside it, and its confirm button stays in the
// window, at the first size and at the smallest; the last rows are reached by scrolling the list,
// ticked and saved with the button itself.
TEST_F(WordStudyScreens, CategoryDialogWithTwentyCategoriesKeepsItsButtonInSight)
{
    for (int key = 1; key <= 20; ++key)
        awaitFuture(categories->insertOrUpdateAsync(key, SavedWordCategory(QStringLiteral("category %1").arg(key), key)));
    show(QStringLiteral("/dicionary"));
    const struct
    {
        QSize size;
        int ticked;
    } sizes[] = {{QSize(900, 680), 20}, {QSize(560, 440), 19}};
    for (const auto &c : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        window->resize(c.size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == c.size; }, 5000));
        ASSERT_NO_FATAL_FAILURE(pressSaveOnEntry(12));
        ASSERT_TRUE(waitDialogShown());
        ASSERT_TRUE(waitForFrame());
        QQuickItem *card = visibleNamed(QStringLiteral("artDialog"));
        QQuickItem *confirm = named(QStringLiteral("confirmButton"), card);
        QQuickItem *list = named(QStringLiteral("categoryList"), card);
        ASSERT_TRUE(card && confirm && list);
        const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const QRectF shown = box(card) & QRectF(QPointF(0, 0), QSizeF(c.size));
        EXPECT_TRUE(shown.contains(box(confirm))) << "the confirm button lies outside the card or the window";
        EXPECT_TRUE(list->property("interactive").toBool()) << "the list does not scroll in itself";
        EXPECT_LT(list->height(), list->property("contentHeight").toReal());
        shoot(QStringLiteral("category_dialog_twenty_%1x%2").arg(c.size.width()).arg(c.size.height()));

        // The row asked for, scrolled into the list's sight, ticked by a click.
        QQuickItem *row = named(QStringLiteral("category_%1").arg(c.ticked), card);
        ASSERT_TRUE(row);
        const qreal top = row->mapToItem(list->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        list->setProperty("contentY", std::min(top, list->property("contentHeight").toReal() - list->height()));
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(box(list).contains(row->mapToScene(QPointF(row->width() / 2, row->height() / 2))));
        click(row);
        ASSERT_TRUE(waitUntil([&] { return row->property("checked").toBool(); }, 5000));
        click(confirm);
        ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr; }, 10000)) << "the confirm button was not reached";
        ASSERT_TRUE(waitUntil([&] {
            const auto category = categories->get(c.ticked);
            return category && category->words.size() == 1;
        }));
    }
}

// The box cards are counted once for each change of the words: not for each card that reads
// them, nor for each change of the screen's record (a box chosen, loading), nor on the review
// page, which shows none.
TEST_F(WordStudyScreens, BoxCardsAreCountedOncePerChangeOfTheWords)
{
    addWord(1, 2, 12, 3 * kDay);
    addWord(2, 4, 13, 9 * kDay);
    awaitFuture(categories->insertOrUpdateAsync(1, SavedWordCategory(QStringLiteral("films"), 1)));
    show(QStringLiteral("/leitner"));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *b4 = named(QStringLiteral("leitnerBox_4"));
        return b4 && textOf(QStringLiteral("wordCount"), b4).endsWith(QLatin1String(" 1"));
    }));
    auto *screen = viewModelOf<LeitnerViewModel>(topPage());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitForFrame());
    const int shown = screen->boxCardsCounted();
    // The category cards are handed to the view again only when one of them reads otherwise.
    QSignalSpy categoryCardsTold(screen, &LeitnerViewModel::categoryCardsChanged);

    // One change of the words: a word added and the words read again.
    addWord(3, 1, 12, 2 * kDay);
    screen->updateLeitnerWords();
    ASSERT_TRUE(waitUntil([&] {
        return textOf(QStringLiteral("wordCount"), named(QStringLiteral("leitnerBox_1"))).endsWith(QLatin1String(" 1"));
    }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(screen->boxCardsCounted(), shown + 1);
    EXPECT_EQ(screen->boxCards().value(0).dueCount, 1);

    // A box chosen: the record changes, the words do not.
    const int beforeReview = screen->boxCardsCounted();
    click(named(QStringLiteral("reviewButton"), named(QStringLiteral("leitnerBox_4"))));
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(QLatin1String("/leitner/leitner_review")); }));
    ASSERT_TRUE(waitForPage());
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("knownButton")) != nullptr; }, 15000));
    auto *page = viewModelOf<LeitnerViewModel>(topPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(screen->boxCardsCounted(), beforeReview) << "choosing a box counted the cards again";
    EXPECT_EQ(page->boxCardsCounted(), 0) << "the review page counted cards it does not show";

    // Back: the words are read again, and counted once.
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return topPage() && viewModelOf<LeitnerViewModel>(topPage()) == screen; }));
    ASSERT_TRUE(waitUntil([&] { return screen->boxCardsCounted() > beforeReview; }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(screen->boxCardsCounted(), beforeReview + 1);
    EXPECT_EQ(categoryCardsTold.count(), 0) << "unchanged categories were handed to the view again";

    // A category renamed: its card reads otherwise, and is told once.
    awaitFuture(categories->insertOrUpdateAsync(1, SavedWordCategory(QStringLiteral("series"), 1)));
    screen->init();
    ASSERT_TRUE(waitUntil([&] { return categoryCardsTold.count() > 0; }));
    EXPECT_EQ(categoryCardsTold.count(), 1);
    EXPECT_EQ(screen->categoryCardsVariant().value(0).toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("series"));
}

} // namespace

// Every page of the program in the Persian interface, at the window's first size and at its
// smallest: the real start-up on the canned answers of the "test" environment, each page reached as
// a learner reaches it (the menu, a row's title, the search, a poster, the dictionary's search, the
// login, the account's button), and at each size the page on top is the route's own and nothing of
// it lies outside the window or is cut off at the side of a list that does not scroll sideways,
// and each of its texts and icons stands out from what is drawn under it. A screenshot of each is
// left in <build>/screenshots/pages for a look.
#include "app/in_process_home.h"
#include "app/start_up.h"
#include "core/config/app_config.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_link_source.h"
#include "core/navigation/app_router.h"
#include "core/util/localization.h"
#include "app/text_contrast.h"
#include "data/repository/leitner_repository.h"
#include "support/future_wait.h"
#include "support/quick_items.h"
#include "support/speech_engine_wait.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QString kShots = QStringLiteral(VESK_BINARY_DIR "/screenshots/pages");

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

QRectF sceneBox(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// What of the page lies where it cannot be seen: outside the window, or across the side of a
// clipping view that does not scroll sideways (a list that scrolls up and down cuts off whatever
// is wider than itself). Invisible and transparent items, and what lies inside a view that does
// scroll sideways, are passed over. One line per item found.
void outside(QQuickItem *item, const QRectF &window, QRectF sides, QStringList &out)
{
    if (!item->isVisible() || item->opacity() <= 0.01)
        return;
    const QRectF box = sceneBox(item);
    if (box.width() >= 1 && box.height() >= 1) {
        const bool outOfWindow = box.left() < window.left() - 1 || box.right() > window.right() + 1
                                 || box.top() < window.top() - 1 || box.bottom() > window.bottom() + 1;
        const bool cutAtSide = box.left() < sides.left() - 1 || box.right() > sides.right() + 1;
        if (outOfWindow || cutAtSide) {
            const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                               : item->objectName();
            const QString text = item->property("text").toString().left(30);
            out << QStringLiteral("%1%2 at %3,%4 %5x%6%7")
                       .arg(name, text.isEmpty() ? QString() : QString(QStringLiteral(" \"") + text + QLatin1Char('"')))
                       .arg(box.left())
                       .arg(box.top())
                       .arg(box.width())
                       .arg(box.height())
                       .arg(outOfWindow ? QString() : QStringLiteral(" (cut at a list's side)"));
            return; // its children would only repeat it
        }
    }
    if (item->clip()) {
        // A view that scrolls sideways shows the rest when scrolled; its content is not looked at.
        const QVariant contentWidth = item->property("contentWidth");
        if (contentWidth.isValid() && contentWidth.toReal() > item->width() + 1)
            return;
        // Past the top and bottom of a clipping view is what scrolling shows.
        if (contentWidth.isValid())
            sides = box;
        else
            return; // a clipped picture or text: drawn only where it shows
    }
    for (QQuickItem *child : item->childItems())
        outside(child, window, sides, out);
}

bool near(QRgb a, QRgb b, int tol)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
           && std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// The columns where the written part of a band lies: those holding a pixel far from the band's
// most common colour, its background. {-1, -1} when nothing is written there.
std::pair<int, int> inkColumns(const QImage &img, const QRect &area)
{
    const QRect r = area.intersected(img.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int left = -1, right = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (!near(img.pixel(x, y), background, 60)) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

// The columns holding the player's white glyphs, their smoothed edges included (a thin stroke at a
// fraction of a pixel is drawn in no full white column); the backdrop's grey title art stays under
// the threshold.
std::pair<int, int> whiteColumns(const QImage &img, const QRect &area)
{
    const QRect r = area.intersected(img.rect());
    int left = -1, right = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) >= 190 && qGreen(p) >= 190 && qBlue(p) >= 190) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    return {left, right};
}

class PersianPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The program's folders for this run alone; its secrets go to the test session's keyring,
        // emptied around each test.
        ASSERT_TRUE(prepareHome(home));
        QDir().mkpath(kShots);
    }

    void TearDown() override
    {
        startUp.reset();
        engine.reset();
        ServiceLocator::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow *window() const { return startUp ? startUp->window() : nullptr; }

    // A black film of the given length and an English subtitle beside it, in the run's home.
    void writeFilmAndSubtitle(int seconds, const QByteArray &subtitleText, QString *film, QString *subtitle)
    {
        *film = home.filePath(QStringLiteral("black.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-loglevel", "error", "-f", "lavfi", "-i",
                      QStringLiteral("color=c=black:size=640x360:rate=25:duration=%1").arg(seconds), "-c:v", "libx264",
                      "-preset", "ultrafast", "-pix_fmt", "yuv420p", *film});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && QFile::exists(*film));
        *subtitle = home.filePath(QStringLiteral("black.en.srt"));
        QFile f(*subtitle);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(subtitleText);
    }

    // The real start-up on the canned answers, up to the catalogue in Persian.
    void startInPersian()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QElapsedTimer sinceLaunch;
        sinceLaunch.start();
        startUp = std::make_unique<StartUp>(*engine, sinceLaunch);
        bool shown = false;
        QObject::connect(startUp.get(), &StartUp::windowShown, [&] { shown = true; });
        const QFuture<void> started = startUp->run(QStringLiteral("test"));
        ASSERT_TRUE(waitUntil([&] { return shown || started.isCanceled(); }, 120000)) << "no window";
        ASSERT_FALSE(started.isCanceled()) << "the start failed";
        router = ServiceLocator::instance().get<AppRouter>();
        ASSERT_TRUE(waitAt(QStringLiteral("/cinema")));
        // The start-up hands over to the catalogue in Persian; switched here too, should a saved choice
        // have kept another.
        ASSERT_TRUE(waitFor(Localization::instance().switchToPersian()));
        ASSERT_TRUE(Localization::instance().isRtl());
    }

    // The page on top, once its loader has made it.
    QQuickItem *topPage() const
    {
        QList<QQuickItem *> loaders;
        collect(window()->contentItem(), QStringLiteral("page%1").arg(router->topKey()), loaders);
        for (QQuickItem *loader : loaders)
            if (auto *item = loader->property("item").value<QQuickItem *>())
                return item;
        return nullptr;
    }

    // Types into the dictionary page's field until the named suggestion row shows: the
    // dictionary's box may still be opening, so the field is cleared and typed into again.
    bool searchDictionary(const QString &typed, const QString &row)
    {
        QQuickItem *field = waitNamed(QStringLiteral("dictionarySearchField"), topPage());
        return field && waitUntil([&] {
            click(field);
            field->setProperty("text", QString());
            type(typed);
            return waitUntil([&] { return visibleNamed(topPage(), row) != nullptr; }, 5000);
        }, 60000);
    }

    QQuickItem *waitNamed(const QString &name, QQuickItem *in = nullptr, int ms = 20000)
    {
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = visibleNamed(in ? in : window()->contentItem(), name)) != nullptr; }, ms);
        return found;
    }

    // A real click at the item's centre, the window made active first (a window of a test beside
    // this one may have taken the focus).
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        window()->requestActivate();
        waitUntil([&] { return window()->isActive(); }, 2000);
        QTest::mouseClick(window(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    bool clickUntil(QQuickItem *item, const std::function<bool()> &done)
    {
        // A button that went with its first click (a dialog's) is not clicked again.
        const QPointer<QQuickItem> target(item);
        for (int i = 0; i < 5 && target; ++i) {
            click(target);
            if (waitUntil(done, 4000))
                return true;
        }
        return false;
    }
    void type(const QString &text)
    {
        window()->requestActivate();
        waitUntil([&] { return window()->isActive(); }, 2000);
        for (const QChar ch : text)
            QTest::keyClick(window(), char(ch.toLatin1()));
    }
    bool at(const QString &path) const { return router->location().section(QLatin1Char('?'), 0, 0) == path; }
    bool waitAt(const QString &path) { return waitUntil([&] { return at(path) && topPage(); }, 30000); }

    // The menu's entry, in the rail or in the bar under the page, whichever shows.
    bool openFromMenu(int entry, const QString &path)
    {
        QQuickItem *button = waitNamed(QStringLiteral("navEntry%1").arg(entry));
        return button && clickUntil(button, [&] { return at(path); }) && waitAt(path);
    }

    // Whether anything shown under the item is still on its way: a loader or a picture loading
    // (a picture may stay hidden until it has come), a list moving.
    static bool loadingItem(const QQuickItem *item)
    {
        constexpr int loading = 2; // Loader.Loading, Image.Loading
        return (item->inherits("QQuickLoader") || item->inherits("QQuickImageBase"))
               && item->property("status").toInt() == loading;
    }
    static bool busyUnder(QQuickItem *item)
    {
        if (loadingItem(item))
            return true;
        if (!item->isVisible())
            return false;
        if (item->inherits("QQuickFlickable") && item->property("moving").toBool())
            return true;
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.cbegin(), children.cend(), busyUnder);
    }
    // Waits until what shows under `root` (the whole window when none is named) stands: nothing
    // of it loading or moving, a snack bar that shows faded in (it hides at once), and the window
    // laid out for it.
    bool waitStill(QQuickItem *root = nullptr, int ms = 30000)
    {
        return waitUntil([&] {
            const QQuickItem *snackBar = findNamed(window()->contentItem(), QStringLiteral("snackBar"));
            return !(snackBar && snackBar->isVisible() && snackBar->opacity() < 1.0)
                   && !busyUnder(root ? root : window()->contentItem()) && !QQuickTest::qIsPolishScheduled(window());
        }, ms);
    }

    // The page on top at the first size and at the smallest: the route's own page, laid out for
    // the window, with nothing of it out of sight; a screenshot of each.
    // `headings` name the page's headings and labels, each of which stands on the start side, the
    // right: its words end where its column's rows begin.
    void look(const char *name, const QString &path, const std::function<bool(QQuickItem *)> &ready = {},
              const QStringList &headings = {})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(at(path)) << router->location().toStdString();
        const QSize first(900, 680);
        for (const QSize size : {first, window()->minimumSize()}) {
            const QString label = size == first ? QStringLiteral("900x680") : QStringLiteral("minimum");
            SCOPED_TRACE(label.toStdString());
            window()->resize(size);
            ASSERT_TRUE(waitUntil([&] { return window()->size() == size && window()->contentItem()->size() == QSizeF(size); }, 5000));
            QQuickItem *page = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                page = topPage();
                return page && page->isVisible() && (!ready || ready(page));
            }, 30000)) << "the page is not shown ready";
            // The lists laid out at this size, their cards and pictures in.
            ASSERT_TRUE(waitStill()) << "the page does not settle";
            EXPECT_TRUE(at(path)) << "the page on top is " << router->location().toStdString();
            EXPECT_TRUE(topPage() == page) << "another page came on top";
            const QRectF pageBox = sceneBox(page);
            EXPECT_GT(pageBox.width(), size.width() / 2.0);
            EXPECT_GT(pageBox.height(), size.height() / 2.0);
            QStringList hidden;
            const QRectF whole(0, 0, size.width(), size.height());
            outside(page, whole, whole, hidden);
            EXPECT_TRUE(hidden.isEmpty()) << "out of sight:\n  " << hidden.join(QStringLiteral("\n  ")).toStdString();
            const QImage image = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
            // At the first size, where every heading named shows without scrolling.
            for (const QString &headingName : size == first ? headings : QStringList()) {
                SCOPED_TRACE(headingName.toStdString());
                QQuickItem *heading = visibleNamed(page, headingName);
                ASSERT_TRUE(heading);
                QQuickItem *column = heading->parentItem();
                const QRectF columnBox = sceneBox(column);
                const qreal padding = column->property("leftPadding").toReal();
                const QRect band = sceneBox(heading).toAlignedRect();
                const auto ink = inkColumns(image, QRect(int(columnBox.left()), band.top(), int(columnBox.width()), band.height()));
                ASSERT_GE(ink.first, 0) << "nothing written";
                EXPECT_NEAR(ink.second, columnBox.right() - padding, 8) << "does not end on the right";
                EXPECT_GT(ink.first, columnBox.center().x()) << "reaches the left half";
            }
            const QString file = kShots + QLatin1Char('/') + QString::fromLatin1(name) + QLatin1Char('_') + label
                                 + QStringLiteral("_fa.png");
            EXPECT_TRUE(window()->grabWindow().save(file)) << file.toStdString();
            expectReadable(name);
        }
        window()->resize(first);
        ASSERT_TRUE(waitUntil([&] { return window()->size() == first && window()->contentItem()->size() == QSizeF(first); }, 5000));
        ASSERT_TRUE(waitStill());
    }

    void saveShot(const QString &name)
    {
        const QString file = kShots + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(window()->grabWindow().save(file)) << file.toStdString();
    }

    // Every text and icon that shows under `root` (the whole window when none is named) stands out
    // from what the window draws under it.
    void expectReadable(const char *what, QQuickItem *root = nullptr)
    {
        SCOPED_TRACE(what);
        const QImage image = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        int measured = 0;
        // A snack bar that shows hides what lies under it.
        QList<const QQuickItem *> covers;
        if (QQuickItem *snackBar = visibleNamed(window()->contentItem(), QStringLiteral("snackBarCard")))
            covers << snackBar;
        const QStringList faults =
            contrast::faults(window(), image, root ? root : window()->contentItem(), &measured, covers);
        EXPECT_GT(measured, 0) << "no text found";
        EXPECT_TRUE(faults.isEmpty()) << "hard to read:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }

    // The dialog on top (its barrier and card), once one shows and has grown in: its card at its
    // whole size and opacity, laid out.
    QQuickItem *openDialog(int ms = 20000)
    {
        QQuickItem *route = nullptr;
        // One dialog, grown in, the one before it gone.
        const bool grown = waitUntil([&] {
            QList<QQuickItem *> barriers, cards;
            collect(window()->contentItem(), QStringLiteral("dialogBarrier"), barriers);
            route = barriers.size() == 1 ? barriers.last()->parentItem() : nullptr;
            if (route) {
                collect(route, QStringLiteral("artDialog"), cards);
                collect(route, QStringLiteral("plainDialog"), cards);
            }
            return route && !cards.isEmpty() && std::all_of(cards.cbegin(), cards.cend(), [](QQuickItem *card) {
                return card->scale() == 1.0 && card->opacity() == 1.0;
            });
        }, ms);
        if (!grown || !waitForPolish(window()))
            return nullptr;
        return route;
    }
    bool dialogGone()
    {
        QList<QQuickItem *> barriers;
        collect(window()->contentItem(), QStringLiteral("dialogBarrier"), barriers);
        return barriers.isEmpty();
    }
    // The drawn item of a popup of that name, once it is open and has come in.
    QQuickItem *openPopup(QObject *popup, int ms = 20000)
    {
        // Opened once its entrance has ended: its item then at its whole size and opacity.
        QQuickItem *drawn = nullptr;
        if (!popup || !waitUntil([&] {
                auto *content = popup->property("contentItem").value<QQuickItem *>();
                drawn = content ? content->parentItem() : nullptr;
                return popup->property("opened").toBool() && drawn && drawn->opacity() == 1.0 && drawn->scale() == 1.0;
            }, ms))
            return nullptr;
        return waitStill(drawn) ? drawn : nullptr;
    }
    QObject *named(const QString &name) const { return engine->rootObjects().constFirst()->findChild<QObject *>(name); }
    void pressEscape()
    {
        window()->requestActivate();
        waitUntil([&] { return window()->isActive(); }, 2000);
        QTest::keyClick(window(), Qt::Key_Escape);
    }

    // Scrolls the page's list, if the item lies in one, so that the item's top shows.
    void bringIntoView(QQuickItem *item)
    {
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal top = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height())).top();
            const qreal end = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", std::clamp<qreal>(top - 4, 0, end));
            return;
        }
    }

    // Each row of a centring wrap at the window's size now: what is drawn of it (the columns
    // `inkOf` finds in the row's band) stands as far from the wrap's left side as from its right.
    void expectRowsCentred(QQuickItem *flow, const std::function<std::pair<int, int>(const QImage &, const QRect &)> &inkOf)
    {
        ASSERT_TRUE(flow);
        QMap<qreal, QList<QQuickItem *>> rows;
        for (QQuickItem *child : flow->childItems())
            if (child->isVisible() && child->width() > 0)
                rows[child->y()].append(child);
        ASSERT_FALSE(rows.isEmpty()) << "nothing in the wrap";
        int number = 0;
        for (const QList<QQuickItem *> &row : rows) {
            SCOPED_TRACE(QStringLiteral("row %1").arg(++number).toStdString());
            bringIntoView(row.first());
            ASSERT_TRUE(waitStill());
            QRectF band;
            for (QQuickItem *child : row)
                band |= sceneBox(child);
            // Only what the page shows of it: its clipping body, the window.
            for (QQuickItem *p = flow->parentItem(); p; p = p->parentItem())
                if (p->clip())
                    band &= sceneBox(p);
            band &= QRectF(QPointF(0, 0), window()->size());
            ASSERT_GT(band.height(), 10) << "the row does not show";
            const QRectF box = sceneBox(flow);
            const QImage image = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
            // A strip at each side is left out alike: a list's scroll bar may show at its edge.
            const int strip = 12;
            const auto ink = inkOf(image, QRect(int(std::ceil(box.left())) + strip, int(std::ceil(band.top())),
                                               int(box.width()) - 1 - 2 * strip, int(band.height()) - 1));
            ASSERT_GE(ink.first, 0) << "nothing drawn";
            const qreal left = ink.first - box.left();
            const qreal right = box.right() - (ink.second + 1);
            EXPECT_NEAR(left, right, 6) << "drawn from " << ink.first << " to " << ink.second << " in " << box.left()
                                        << " to " << box.right();
        }
    }

    // At the first size and at the smallest, each centring check, and a screenshot.
    void atBothSizes(const char *name, const std::function<void()> &check)
    {
        const QSize first(900, 680);
        for (const QSize size : {first, window()->minimumSize()}) {
            const QString label = size == first ? QStringLiteral("900x680") : QStringLiteral("minimum");
            SCOPED_TRACE(label.toStdString());
            window()->resize(size);
            ASSERT_TRUE(waitUntil([&] { return window()->size() == size && window()->contentItem()->size() == QSizeF(size); }, 5000));
            ASSERT_TRUE(waitStill());
            check();
            EXPECT_TRUE(window()->grabWindow().save(kShots + QLatin1Char('/') + QString::fromLatin1(name) + QLatin1Char('_')
                                                   + label + QStringLiteral("_centred_fa.png")));
        }
        window()->resize(first);
        ASSERT_TRUE(waitUntil([&] { return window()->size() == first && window()->contentItem()->size() == QSizeF(first); }, 5000));
        ASSERT_TRUE(waitStill());
    }

    QTemporaryDir home;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<StartUp> startUp;
    std::shared_ptr<AppRouter> router;
};

} // namespace

TEST_F(PersianPages, EveryPageFitsTheFirstAndTheSmallestWindow)
{
    ASSERT_NO_FATAL_FAILURE(startInPersian());
    ASSERT_GE(window()->minimumWidth(), 500);
    ASSERT_GE(window()->minimumHeight(), 400);

    // The catalogue's home with its canned rows, one of its categories, a search and an item's details.
    const auto homeReady = [&](QQuickItem *page) { return visibleNamed(page, QStringLiteral("cardPoster")) != nullptr; };
    ASSERT_NO_FATAL_FAILURE(look("home", QStringLiteral("/cinema"), homeReady));
    // The home's last row, the demos, scrolled into sight: its title and its "more" button.
    {
        QQuickItem *list = visibleNamed(topPage(), QStringLiteral("cinemaHomeList"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        QQuickItem *demos = waitNamed(QStringLiteral("cinemaRow_demos"), topPage());
        ASSERT_TRUE(demos) << "no demos row";
        ASSERT_TRUE(waitStill(list));
        saveShot(QStringLiteral("home_demos_fa"));
        expectReadable("home_demos", demos);
        ASSERT_TRUE(QMetaObject::invokeMethod(list, "positionViewAtBeginning"));
        ASSERT_TRUE(waitUntil([&] { return list->property("atYBeginning").toBool(); }));
        ASSERT_TRUE(waitStill(list));
    }
    ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("categoryTitleButton")), [&] { return at(QStringLiteral("/cinema/cinema_category")); }));
    ASSERT_NO_FATAL_FAILURE(look("category", QStringLiteral("/cinema/cinema_category"),
         [](QQuickItem *page) { return visibleNamed(page, QStringLiteral("cardPoster")) != nullptr; }));
    ASSERT_TRUE(router->back());
    ASSERT_TRUE(waitAt(QStringLiteral("/cinema")));

    QQuickItem *search = waitNamed(QStringLiteral("cinemaSearchInput"));
    ASSERT_TRUE(search);
    click(search);
    type(QStringLiteral("film"));
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(waitAt(QStringLiteral("/cinema/cinema_search")));
    ASSERT_NO_FATAL_FAILURE(look("search", QStringLiteral("/cinema/cinema_search"),
         [](QQuickItem *page) { return visibleNamed(page, QStringLiteral("cardPoster")) != nullptr; }));
    ASSERT_TRUE(router->back());
    ASSERT_TRUE(waitAt(QStringLiteral("/cinema")));

    QQuickItem *poster = nullptr;
    ASSERT_TRUE(waitUntil([&] { return homeReady(topPage()) && (poster = visibleNamed(topPage(), QStringLiteral("cardPoster"))); }, 20000));
    ASSERT_TRUE(clickUntil(poster, [&] { return at(QStringLiteral("/cinema/cinema_detailes")); }));
    ASSERT_NO_FATAL_FAILURE(look("details", QStringLiteral("/cinema/cinema_detailes"),
         [](QQuickItem *page) { return visibleNamed(page, QStringLiteral("subtitleButton")) != nullptr; }));
    // Each fact beside the poster ends on the facts' right edge, the start side (the title above
    // them is centred).
    {
        QQuickItem *facts = visibleNamed(topPage(), QStringLiteral("detailsFacts"));
        ASSERT_TRUE(facts);
        const qreal right = sceneBox(facts).right();
        int rows = 0;
        for (QQuickItem *row : facts->childItems()) {
            if (!row->isVisible() || row->width() <= 0 || row->objectName() == QLatin1String("detailsTitle"))
                continue;
            ++rows;
            EXPECT_NEAR(sceneBox(row).right(), right, 1.0) << "fact row " << rows;
        }
        EXPECT_GE(rows, 8);
    }

    // The menu's pages: the local player, the dictionary (empty, then with an entry), the Leitner
    // box, the settings and the about page.
    ASSERT_TRUE(openFromMenu(1, QStringLiteral("/videoPlay")));
    ASSERT_NO_FATAL_FAILURE(look("local_player", QStringLiteral("/videoPlay")));
    ASSERT_TRUE(openFromMenu(2, QStringLiteral("/dicionary")));
    ASSERT_NO_FATAL_FAILURE(look("dictionary", QStringLiteral("/dicionary")));
    ASSERT_TRUE(searchDictionary(QStringLiteral("hel"), QStringLiteral("suggestion_1"))) << "the dictionary does not answer";
    // The suggestions as they come, and with the first one chosen.
    ASSERT_TRUE(waitStill(topPage()));
    saveShot(QStringLiteral("dictionary_suggestions_fa"));
    expectReadable("dictionary suggestions");
    QObject *dictionaryVm = topPage()->property("viewModel").value<QObject *>();
    ASSERT_TRUE(dictionaryVm);
    const int highlightedBefore = dictionaryVm->property("highlighted").toInt();
    QTest::keyClick(window(), Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] {
        const int row = dictionaryVm->property("highlighted").toInt();
        QQuickItem *chosen = visibleNamed(topPage(), QStringLiteral("suggestion_%1").arg(row));
        return row != highlightedBefore && chosen && chosen->property("highlighted").toBool();
    }, 10000)) << "no suggestion is chosen";
    ASSERT_TRUE(waitStill(topPage()));
    saveShot(QStringLiteral("dictionary_suggestion_chosen_fa"));
    expectReadable("dictionary suggestions, the first chosen");
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(look("dictionary_entry", QStringLiteral("/dicionary"), [](QQuickItem *page) {
        QQuickItem *title = visibleNamed(page, QStringLiteral("entryTitle"));
        return title && !title->property("text").toString().isEmpty();
    }));
    ASSERT_TRUE(openFromMenu(3, QStringLiteral("/leitner")));
    ASSERT_NO_FATAL_FAILURE(look("leitner", QStringLiteral("/leitner"),
         [](QQuickItem *page) { return visibleNamed(page, QStringLiteral("leitnerBox_1")) != nullptr; },
         {QStringLiteral("leitnerBoxHeading"), QStringLiteral("savedWordsHeading"), QStringLiteral("boxTitle")}));
    ASSERT_TRUE(openFromMenu(4, QStringLiteral("/setting")));
    ASSERT_NO_FATAL_FAILURE(look("settings", QStringLiteral("/setting"), {}, {QStringLiteral("movieSourceLabel")}));
    ASSERT_TRUE(openFromMenu(5, QStringLiteral("/aboutUs")));
    ASSERT_NO_FATAL_FAILURE(look("about", QStringLiteral("/aboutUs")));

    // Signed out, the account's entry opens the login; the canned login takes any address and
    // password, and its page pops back to "/auth", which the route guard sends on to the account
    // page, whose button opens the presenter panel.
    QQuickItem *account = waitNamed(QStringLiteral("navEntry6"));
    ASSERT_TRUE(clickUntil(account, [&] { return router->location().startsWith(QLatin1String("/auth")); }));
    ASSERT_TRUE(waitUntil([&] { return topPage() != nullptr; }, 20000));
    const QString loginPath = router->location().section(QLatin1Char('?'), 0, 0);
    ASSERT_NO_FATAL_FAILURE(look("login", loginPath));
    // Typed into the field that took the focus.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *focused = window()->activeFocusItem();
        return focused && focused->inherits("QQuickTextInput");
    }, 10000)) << "no field has the focus";
    for (const char *typed : {"learner@example.org", "canned-password"}) {
        type(QString::fromLatin1(typed));
        QTest::keyClick(window(), Qt::Key_Return);
    }
    ASSERT_TRUE(waitAt(QStringLiteral("/account"))) << router->location().toStdString();
    ASSERT_NO_FATAL_FAILURE(look("account", QStringLiteral("/account"),
         [](QQuickItem *page) { return visibleNamed(page, QStringLiteral("presenterButton")) != nullptr; }));
    ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("presenterButton")), [&] { return at(QStringLiteral("/presenter")); }));
    ASSERT_NO_FATAL_FAILURE(look("presenter", QStringLiteral("/presenter"),
         [](QQuickItem *page) { return visibleNamed(page, QStringLiteral("incomeCard")) != nullptr; }));
}

// In the Persian, mirrored layout: the details page's poster and facts (side by side, or one
// under the other in the smallest window) and its title above the facts, and the learner's panel
// in the catalogue player (a subtitle alone) and in the local-file player (a film handed over from
// the details page, and its English subtitle), each row centred, at the first and the smallest size.
TEST_F(PersianPages, TheDetailsRowAndThePlayersPanelsAreCentred)
{
    ASSERT_NO_FATAL_FAILURE(startInPersian());
    // A subtitle whose one sentence comes after the film's end: the panel has its steps, the
    // picture no line.
    QString film, subtitle;
    ASSERT_NO_FATAL_FAILURE(
        writeFilmAndSubtitle(30, "1\n00:01:40,000 --> 00:01:41,000\nlater words\n\n", &film, &subtitle));

    QQuickItem *poster = nullptr;
    ASSERT_TRUE(waitUntil([&] { return topPage() && (poster = visibleNamed(topPage(), QStringLiteral("cardPoster"))); }, 30000));
    ASSERT_TRUE(clickUntil(poster, [&] { return at(QStringLiteral("/cinema/cinema_detailes")); }));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *image = topPage() ? visibleNamed(topPage(), QStringLiteral("networkImage")) : nullptr;
        return image && image->property("status").toInt() == 1 && visibleNamed(topPage(), QStringLiteral("subtitleButton"));
    }, 30000)) << "the poster did not load";
    atBothSizes("details", [&] {
        QQuickItem *page = topPage();
        {
            SCOPED_TRACE("poster and facts");
            expectRowsCentred(visibleNamed(page, QStringLiteral("detailsRow")), inkColumns);
        }
        SCOPED_TRACE("title");
        QQuickItem *title = visibleNamed(page, QStringLiteral("detailsTitle"));
        ASSERT_TRUE(title);
        bringIntoView(title);
        ASSERT_TRUE(waitStill());
        const QRectF facts = sceneBox(title->parentItem());
        const QRect band = sceneBox(title).toAlignedRect();
        const QImage image = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        const auto ink = inkColumns(image, QRect(int(std::ceil(facts.left())), band.top(), int(facts.width()) - 1, band.height()));
        ASSERT_GE(ink.first, 0) << "no title drawn";
        EXPECT_NEAR(ink.first - facts.left(), facts.right() - (ink.second + 1), 6)
            << "title drawn from " << ink.first << " to " << ink.second << " in " << facts.left() << " to " << facts.right();
    });

    // The catalogue player with the item's subtitle (a saved movie source first asks for a
    // quality: without a film).
    QQuickItem *subtitleButton = visibleNamed(topPage(), QStringLiteral("subtitleButton"));
    bringIntoView(subtitleButton);
    ASSERT_TRUE(waitStill());
    ASSERT_TRUE(clickUntil(subtitleButton, [&] {
        return at(QStringLiteral("/player")) || visibleNamed(window()->contentItem(), QStringLiteral("confirmButton"));
    }));
    if (!at(QStringLiteral("/player")))
        ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("confirmButton")), [&] { return at(QStringLiteral("/player")); }));
    ASSERT_TRUE(waitUntil([&] { return topPage() && visibleNamed(topPage(), QStringLiteral("nextSentence")); }, 30000))
        << "no subtitle steps on the catalogue player";
    atBothSizes("catalogue_player", [&] {
        expectRowsCentred(visibleNamed(topPage(), QStringLiteral("panelButtons")), whiteColumns);
    });
    ASSERT_TRUE(router->back());
    ASSERT_TRUE(waitAt(QStringLiteral("/cinema/cinema_detailes")));

    // A film handed over on the details page, as a second launch hands it, opens the local-file
    // player; then its English subtitle.
    AppLinkSource::instance().deliver(film);
    ASSERT_TRUE(waitAt(QStringLiteral("/videoPlay")));
    ASSERT_TRUE(waitUntil([&] { return topPage()->property("isPlaying").toBool(); }, 30000)) << "the film does not play";
    // The English subtitle as the panel's slot opens it (the hand-over of a subtitle and its
    // question are walked end to end elsewhere).
    ASSERT_TRUE(QMetaObject::invokeMethod(topPage(), "openEnglishSubtitle", Q_ARG(QString, subtitle), Q_ARG(bool, false)));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(topPage(), QStringLiteral("nextSentence")) != nullptr; }, 20000))
        << "no subtitle steps on the local-file player";
    QQuickItem *overlay = visibleNamed(topPage(), QStringLiteral("overlay"));
    ASSERT_TRUE(overlay);
    atBothSizes("local_player", [&] {
        // The control bar, shown by the pointer, hides again first: it draws in white too.
        ASSERT_TRUE(waitUntil([&] { return !overlay->property("controlsVisible").toBool(); }, 10000));
        expectRowsCentred(visibleNamed(topPage(), QStringLiteral("panelButtons")), whiteColumns);
    });
}

// Every dialog and popup a learner meets, in Persian and then in English: the dictionary's
// save-to-category form and its question before adding to the Leitner box, the add-category form
// (empty and filled) and the question before deleting a category, the review of a box with a due
// word (the box's review button, the card blurred, then with its definitions and its answers), the list of voices, the choice of a
// film's video, the players' delay dialog and the look-up of a word of the English line. In each,
// every text and icon stands out from what is drawn under it; a screenshot of each is left with
// the pages'.
TEST_F(PersianPages, EveryDialogAndPopupReadsInBothLanguages)
{
    ASSERT_NO_FATAL_FAILURE(startInPersian());
    // A line from the start, of words the dictionary holds.
    QString film, subtitle;
    ASSERT_NO_FATAL_FAILURE(
        writeFilmAndSubtitle(60, "1\n00:00:00,000 --> 00:01:00,000\na film word\n\n", &film, &subtitle));
    auto leitner = ServiceLocator::instance().get<LeitnerRepository>();
    // Signed in on the canned login, which names the canned movie source: a film's subtitle then
    // asks which video to play.
    ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("navEntry6")), [&] { return router->location().startsWith(QLatin1String("/auth")); }));
    ASSERT_TRUE(waitUntil([&] { return topPage() != nullptr; }, 20000));
    ASSERT_TRUE(waitStill());
    // The login refused as it stands, empty: its messages under the fields.
    ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("authSubmit"), topPage()),
                           [&] { return visibleNamed(topPage(), QStringLiteral("userNameError")) != nullptr; }));
    ASSERT_TRUE(waitStill());
    saveShot(QStringLiteral("login_refused_fa"));
    expectReadable("login_refused");
    click(waitNamed(QStringLiteral("userNameInput"), topPage()));
    for (const char *typed : {"learner@example.org", "canned-password"}) {
        type(QString::fromLatin1(typed));
        QTest::keyClick(window(), Qt::Key_Return);
    }
    // The login opened from the menu ends on the account page.
    ASSERT_TRUE(waitAt(QStringLiteral("/account"))) << router->location().toStdString();

    // A category of a Latin name beside the default one.
    const QString latinCategory = QStringLiteral("Films and series");
    ASSERT_TRUE(waitFor(leitner->addSavedWordCategory(latinCategory), 20000));

    for (const QString language : {QStringLiteral("fa"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        if (language == QLatin1String("en")) {
            ASSERT_TRUE(waitFor(Localization::instance().setLocale(QStringLiteral("en_US"))));
            ASSERT_FALSE(Localization::instance().isRtl());
            ASSERT_TRUE(waitStill());
        }
        const auto check = [&](const char *what, QQuickItem *root) {
            ASSERT_TRUE(root) << what << " is not shown";
            saveShot(QString::fromLatin1(what) + QLatin1Char('_') + language);
            expectReadable(what, root);
        };
        const auto closeDialog = [&] {
            pressEscape();
            ASSERT_TRUE(waitUntil([&] { return dialogGone(); }, 10000)) << "the dialog stays";
        };

        // The dictionary's entry, its save-to-category form and its question before adding it to
        // the Leitner box, which is answered: the word goes to box 1.
        ASSERT_TRUE(openFromMenu(2, QStringLiteral("/dicionary")));
        ASSERT_TRUE(searchDictionary(QStringLiteral("hello"), QStringLiteral("suggestion_0")))
            << "the dictionary does not answer";
        ASSERT_TRUE(clickUntil(visibleNamed(topPage(), QStringLiteral("suggestion_0")), [&] {
            QQuickItem *title = visibleNamed(topPage(), QStringLiteral("entryTitle"));
            return title && !title->property("text").toString().isEmpty();
        })) << "no entry";
        // The entry's word-form chips, the typed one marked, when the canned entry has forms.
        ASSERT_TRUE(waitStill(topPage()));
        if (QQuickItem *chips = visibleNamed(topPage(), QStringLiteral("formChips")))
            ASSERT_NO_FATAL_FAILURE(check("dictionary_entry_chips", chips));
        ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("saveToCategoryButton"), topPage()), [&] { return !dialogGone(); }));
        {
            // With its content: the default category and the Latin-named one, each name read.
            QQuickItem *dialog = openDialog();
            ASSERT_TRUE(dialog);
            QList<QQuickItem *> rows;
            collect(dialog, QStringLiteral("selectWordCategoryForm"), rows);
            ASSERT_FALSE(rows.isEmpty()) << "no category form in the dialog";
            QStringList names;
            QQuickItem *latinRow = nullptr;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (item->inherits("QQuickCheckBox")) {
                    names << item->property("text").toString();
                    if (item->property("text").toString() == latinCategory)
                        latinRow = item;
                }
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(rows.first());
            EXPECT_GE(names.size(), 2) << names.join(QLatin1Char(',')).toStdString();
            ASSERT_TRUE(latinRow) << names.join(QLatin1Char(',')).toStdString();
            ASSERT_NO_FATAL_FAILURE(check("select_category_dialog", dialog));
            // The word saved into the Latin-named category, for its review below.
            ASSERT_TRUE(clickUntil(latinRow, [&] { return latinRow->property("checked").toBool(); }));
            ASSERT_TRUE(clickUntil(visibleNamed(dialog, QStringLiteral("confirmButton")), [&] { return dialogGone(); }));
        }
        // Added to the Leitner box twice (each addition a word of its own): two cards to review.
        // The save's note goes first.
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(window()->contentItem(), QStringLiteral("snackBarCard")); }, 30000));
        ASSERT_TRUE(waitStill());
        const int wordsBefore = int(leitner->getLeitnerWords().size());
        for (int added = 1; added <= 2; ++added) {
            ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("addToLeitnerButton"), topPage()), [&] { return !dialogGone(); }));
            QQuickItem *question = openDialog();
            if (added == 1)
                ASSERT_NO_FATAL_FAILURE(check("add_to_leitner_question", question));
            ASSERT_TRUE(clickUntil(visibleNamed(question, QStringLiteral("confirmButton")), [&] { return dialogGone(); }));
            ASSERT_TRUE(waitUntil([&] { return int(leitner->getLeitnerWords().size()) >= wordsBefore + added; }, 20000));
        }
        // Its words last answered two days ago: due now.
        for (const auto &word : leitner->getLeitnerWords()) {
            LeitnerWord earlier = *word;
            earlier.dateEnterStep = QDateTime::currentDateTime().addDays(-2);
            ASSERT_TRUE(word->isInBox() && word->key().isInt());
            ASSERT_TRUE(waitFor(leitner->updateLeitnerWord(word->key().toInt(), earlier)));
        }

        // The Leitner screen's add-category form, empty and then filled, and the question before
        // deleting a category, cancelled.
        ASSERT_TRUE(openFromMenu(3, QStringLiteral("/leitner")));
        // The first box offers the review of its due word.
        ASSERT_TRUE(waitNamed(QStringLiteral("reviewButton"), topPage()));
        ASSERT_TRUE(waitStill()) << "the Leitner page does not settle";
        ASSERT_NO_FATAL_FAILURE(check("leitner_due", window()->contentItem()));
        ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("addCategoryButton"), topPage()), [&] { return !dialogGone(); }));
        QQuickItem *form = openDialog();
        ASSERT_NO_FATAL_FAILURE(check("add_category_dialog", form));
        // Confirmed empty: the form stays with its required-field message.
        ASSERT_TRUE(clickUntil(visibleNamed(form, QStringLiteral("confirmButton")),
                               [&] { return visibleNamed(form, QStringLiteral("categoryNameError")) != nullptr; }));
        ASSERT_TRUE(waitStill(form));
        ASSERT_NO_FATAL_FAILURE(check("add_category_dialog_refused", form));
        QQuickItem *nameField = visibleNamed(form, QStringLiteral("categoryNameField"));
        click(nameField);
        type(QStringLiteral("films"));
        ASSERT_TRUE(waitUntil([&] { return nameField->property("text").toString() == QLatin1String("films"); }, 10000))
            << nameField->property("text").toString().toStdString();
        ASSERT_TRUE(waitStill(form));
        ASSERT_NO_FATAL_FAILURE(check("add_category_dialog_filled", form));
        ASSERT_TRUE(clickUntil(visibleNamed(form, QStringLiteral("confirmButton")), [&] { return dialogGone(); }));
        ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("deleteCategoryButton"), topPage()), [&] { return !dialogGone(); }));
        QQuickItem *ask = openDialog();
        ASSERT_NO_FATAL_FAILURE(check("delete_category_question", ask));
        ASSERT_TRUE(clickUntil(visibleNamed(ask, QStringLiteral("cancelButton")), [&] { return dialogGone(); }));

        // The review of box 1, its due word's card blurred, then with its definitions and answers.
        ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("leitnerBox_1"), topPage()),
                               [&] { return at(QStringLiteral("/leitner/leitner_review")); }));
        ASSERT_TRUE(waitUntil([&] { return topPage() && visibleNamed(topPage(), QStringLiteral("answerButtons")); }, 30000))
            << "no word to review";
        ASSERT_TRUE(waitStill()) << "the card does not settle";
        ASSERT_NO_FATAL_FAILURE(check("leitner_review", window()->contentItem()));
        ASSERT_TRUE(clickUntil(visibleNamed(topPage(), QStringLiteral("viewDefinitionButton")),
                               [&] { return !visibleNamed(topPage(), QStringLiteral("definitionsCover")); }));
        bringIntoView(visibleNamed(topPage(), QStringLiteral("answerButtons")));
        ASSERT_TRUE(waitStill());
        ASSERT_NO_FATAL_FAILURE(check("leitner_review_answers", window()->contentItem()));
        // Not known: the next due word's card, blurred and then with its definitions.
        ASSERT_TRUE(QMetaObject::invokeMethod(visibleNamed(topPage(), QStringLiteral("notKnownButton")), "clicked"));
        ASSERT_TRUE(waitUntil([&] {
            return topPage() && visibleNamed(topPage(), QStringLiteral("definitionsCover"))
                   && visibleNamed(topPage(), QStringLiteral("answerButtons"));
        }, 30000)) << "no second card";
        ASSERT_TRUE(waitStill()) << "the card does not settle";
        ASSERT_NO_FATAL_FAILURE(check("leitner_review_second", window()->contentItem()));
        ASSERT_TRUE(clickUntil(visibleNamed(topPage(), QStringLiteral("viewDefinitionButton")),
                               [&] { return !visibleNamed(topPage(), QStringLiteral("definitionsCover")); }));
        ASSERT_TRUE(waitStill());
        ASSERT_NO_FATAL_FAILURE(check("leitner_review_second_shown", window()->contentItem()));
        ASSERT_TRUE(router->back());
        ASSERT_TRUE(waitAt(QStringLiteral("/leitner")));

        // The review of the Latin-named category, which holds the word.
        QQuickItem *categoryCard = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            QList<QQuickItem *> shownNames;
            collect(topPage(), QStringLiteral("categoryName"), shownNames);
            for (QQuickItem *name : shownNames)
                if (name->isVisible() && name->property("text").toString() == latinCategory)
                    categoryCard = name;
            return categoryCard != nullptr;
        }, 20000));
        bringIntoView(categoryCard);
        ASSERT_TRUE(waitStill());
        ASSERT_TRUE(clickUntil(categoryCard, [&] { return at(QStringLiteral("/leitner/leitner_review")); }));
        ASSERT_TRUE(waitUntil([&] { return topPage() && visibleNamed(topPage(), QStringLiteral("definitionsCover")); }, 30000))
            << "no card in the category's review";
        ASSERT_TRUE(waitStill()) << "the card does not settle";
        ASSERT_NO_FATAL_FAILURE(check("category_review", window()->contentItem()));
        ASSERT_TRUE(clickUntil(visibleNamed(topPage(), QStringLiteral("viewDefinitionButton")),
                               [&] { return !visibleNamed(topPage(), QStringLiteral("definitionsCover")); }));
        ASSERT_TRUE(waitStill());
        ASSERT_NO_FATAL_FAILURE(check("category_review_shown", window()->contentItem()));
        ASSERT_TRUE(router->back());
        ASSERT_TRUE(waitAt(QStringLiteral("/leitner")));

        // The settings after a successful check of the movie source: its saved line (the snack bar
        // gone first); then an address that is none, refused with a dialog.
        ASSERT_TRUE(openFromMenu(4, QStringLiteral("/setting")));
        {
            QQuickItem *field = waitNamed(QStringLiteral("makhzanAddressField"), topPage());
            ASSERT_TRUE(field);
            const QString address = field->property("text").toString();
            QObject *settingVm = topPage()->property("viewModel").value<QObject *>();
            ASSERT_TRUE(settingVm);
            ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("makhzanCheckButton"), topPage()), [&] {
                return visibleNamed(window()->contentItem(), QStringLiteral("snackBarCard")) != nullptr;
            }));
            ASSERT_TRUE(waitUntil([&] {
                return !visibleNamed(window()->contentItem(), QStringLiteral("snackBarCard"))
                       && visibleNamed(topPage(), QStringLiteral("makhzanSavedAddress"));
            }, 30000)) << "no saved line";
            ASSERT_TRUE(waitStill());
            ASSERT_NO_FATAL_FAILURE(check("settings_checked", window()->contentItem()));
            settingVm->setProperty("address", QStringLiteral("not an address"));
            ASSERT_TRUE(clickUntil(waitNamed(QStringLiteral("makhzanCheckButton"), topPage()), [&] { return !dialogGone(); }));
            // Its animated icon keeps the fixed colour of an error; the message is looked at.
            QQuickItem *refusal = openDialog();
            ASSERT_TRUE(refusal);
            saveShot(QStringLiteral("settings_bad_address_dialog_") + language);
            expectReadable("settings_bad_address_dialog", visibleNamed(refusal, QStringLiteral("dialogText")));
            ASSERT_NO_FATAL_FAILURE(closeDialog());
            settingVm->setProperty("address", address);
        }

        // The settings' list of voices.
        QQuickItem *voices = waitNamed(QStringLiteral("voiceDropDown"), topPage());
        ASSERT_TRUE(voices);
        auto *voiceList = voices->property("popup").value<QObject *>();
        ASSERT_TRUE(voiceList);
        ASSERT_TRUE(clickUntil(voices, [&] { return voiceList->property("opened").toBool(); }));
        ASSERT_TRUE(waitUntil([&] {
            auto *rows = voiceList->property("contentItem").value<QQuickItem *>();
            return rows && rows->property("count").toInt() > 0;
        }, kEngineReadyMs)) << "no voices listed";
        ASSERT_NO_FATAL_FAILURE(check("voice_list", openPopup(voiceList)));
        pressEscape();
        ASSERT_TRUE(waitUntil([&] { return !voiceList->property("visible").toBool(); }, 10000));

        // A film's details: its subtitle asks which video to play.
        ASSERT_TRUE(openFromMenu(0, QStringLiteral("/cinema")));
        QQuickItem *poster = nullptr;
        ASSERT_TRUE(waitUntil([&] { return topPage() && (poster = visibleNamed(topPage(), QStringLiteral("cardPoster"))); }, 30000));
        ASSERT_TRUE(clickUntil(poster, [&] { return at(QStringLiteral("/cinema/cinema_detailes")); }));
        QQuickItem *subtitleButton = waitNamed(QStringLiteral("subtitleButton"), topPage(), 30000);
        ASSERT_TRUE(subtitleButton);
        bringIntoView(subtitleButton);
        ASSERT_TRUE(waitStill());
        // The source is checked after the login: until then the subtitle opens the player at once.
        ASSERT_TRUE(waitUntil([&] {
            if (at(QStringLiteral("/player")) && router->back())
                waitAt(QStringLiteral("/cinema/cinema_detailes"));
            QQuickItem *button = visibleNamed(topPage(), QStringLiteral("subtitleButton"));
            return button && clickUntil(button, [&] {
                return visibleNamed(window()->contentItem(), QStringLiteral("videoChoices")) || at(QStringLiteral("/player"));
            }) && !at(QStringLiteral("/player"));
        }, 60000)) << "no choice of video";
        ASSERT_NO_FATAL_FAILURE(check("select_video_dialog", openDialog()));
        ASSERT_NO_FATAL_FAILURE(closeDialog());

        // The film handed over: the local-file player with its English line; its delay dialog,
        // and a word of the line looked up.
        AppLinkSource::instance().deliver(film);
        ASSERT_TRUE(waitAt(QStringLiteral("/videoPlay")));
        ASSERT_TRUE(waitUntil([&] { return topPage()->property("isPlaying").toBool(); }, 30000)) << "the film does not play";
        ASSERT_TRUE(QMetaObject::invokeMethod(topPage(), "openEnglishSubtitle", Q_ARG(QString, subtitle), Q_ARG(bool, false)));
        QQuickItem *config = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            QTest::mouseMove(window(), QPoint(300 + int(QDateTime::currentMSecsSinceEpoch() / 500 % 2), 200));
            return (config = visibleNamed(topPage(), QStringLiteral("config"))) != nullptr;
        }, 30000)) << "no delay button";
        ASSERT_TRUE(clickUntil(config, [&] { return !dialogGone(); }));
        ASSERT_NO_FATAL_FAILURE(check("delay_dialog", openDialog()));
        ASSERT_NO_FATAL_FAILURE(closeDialog());
        // The look-up under the English line (it has no size of its own while nothing shows).
        QList<QQuickItem *> lookups;
        collect(topPage(), QStringLiteral("englishLookup"), lookups);
        ASSERT_FALSE(lookups.isEmpty());
        QQuickItem *lookup = lookups.first();
        auto *entries = lookup->findChild<QObject *>(QStringLiteral("entriesPopup"));
        ASSERT_TRUE(entries);
        ASSERT_TRUE(QMetaObject::invokeMethod(lookup, "select", Q_ARG(QString, QStringLiteral("film"))));
        ASSERT_NO_FATAL_FAILURE(check("lookup_popup", openPopup(entries)));
        pressEscape();
        ASSERT_TRUE(waitUntil([&] { return !entries->property("visible").toBool(); }, 10000));
    }
}

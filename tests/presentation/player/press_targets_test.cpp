// Every press lands where the learner aims, in both players on real libmpv
// under Xvfb: in each state of the player (the control bar shown and hidden, the
// file panel open, the English line's translation strip open, full screen, a
// catalogue film that failed to open), at the page sizes of the 900x680 window
// and of the 560x440 smallest one, with a one-line and a two-line English cue,
// in English and in Persian, a click on the middle of every button that shows,
// of every word of the English line and of every slot of the file panel is
// taken by that button, that word, that slot, and by nothing else.
#include "presentation/player/player_screen_fixture.h"
#include "presentation/video/video_test_support.h"
#include "support/media_server.h"
#include "support/quick_items.h"

#include "core/util/json_file_helper.h"
#include "core/util/localization.h"
#include "data/service/translate/translator_mock.h"
#include "page/video_play/video_play_screen_state.h"
#include "widget/_base/frame_controller.h"
#include "widget/player/mpv_player.h"
#include "widget/video_play/lookup/player_english_subtitle_view_model.h"
#include "widget/video_play/lookup/player_english_subtitle_widget_state.h"

#include <QFile>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <ostream>

using playertest::PlayerScreenFixture;
using playertest::waitUntil;

namespace {

enum class Player { Local, Catalogue };
enum class State { BarShown, BarHidden, FilePanel, TranslationStrip };

const char *stateName(State s)
{
    switch (s) {
    case State::BarShown: return "bar shown";
    case State::BarHidden: return "bar hidden";
    case State::FilePanel: return "file panel open";
    case State::TranslationStrip: return "translation strip open";
    }
    return "?";
}

struct PressCase
{
    const char *name;
    Player player;
    const char *locale;
    // The page the player has in that window (the local player's sits beside the menu and under
    // the title bar; the catalogue player's frame is the window); empty: full screen.
    QSize page;
};
void PrintTo(const PressCase &c, std::ostream *os) { *os << c.name; }

// The two cues, each over half of the ten-second clip.
const QString kOneLine = QStringLiteral("She is reading a beautiful book");
const QString kTwoLines = QStringLiteral("She is reading\na beautiful book");
constexpr qint64 kOneLineAt = 2000, kTwoLinesAt = 7000, kBetween = 4700;

// With `tips`, the first cue's last two words carry described tips (listed at the picture's side).
QJsonObject catalogueSubtitle(bool tips = false)
{
    auto s = [](int p, int i, int o, const QString &t, QJsonArray wt = {}) {
        return QJsonObject{{"p", p}, {"i", i}, {"o", o}, {"t", t}, {"l", QStringLiteral("او کتاب می‌خواند")},
                           {"wt", wt}};
    };
    const QJsonArray described =
        tips ? QJsonArray{QJsonObject{{"wt", "beautiful"}, {"si", 5}, {"tt", 0}, {"d", "<p dir=\"rtl\">زیبا</p>"}},
                          QJsonObject{{"wt", "book"}, {"si", 6}, {"tt", 1}, {"d", "<p dir=\"rtl\">کتاب</p>"}}}
             : QJsonArray{};
    return QJsonObject{{"i", 7}, {"s", QJsonArray{s(1, 0, 4500, kOneLine, described), s(2, 5000, 9900, kTwoLines)}}};
}

bool inherits(QObject *o, const char *className) { return o->inherits(className); }

qreal opacityOf(QQuickItem *item)
{
    qreal opacity = 1;
    for (QQuickItem *i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    return opacity;
}

bool effectivelyShown(QQuickItem *item)
{
    return item->isVisible() && item->isEnabled() && item->width() > 0 && item->height() > 0 && opacityOf(item) > 0.5;
}


// An item of a QML type of the module (its class is named after the file).
bool isQmlType(QObject *o, const char *type)
{
    const QByteArray prefix = QByteArray(type) + "_QML";
    for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
        if (QByteArray(m->className()).startsWith(prefix))
            return true;
    return false;
}

// What can take a press: buttons, mouse areas, the English line's words.
struct Taker
{
    QPointer<QQuickItem> item; // a press may close what it lies in
    std::unique_ptr<QSignalSpy> spy;
};

class PressTargets : public PlayerScreenFixture, public ::testing::WithParamInterface<PressCase>
{
protected:
    void SetUp() override
    {
        PlayerScreenFixture::SetUp();
        auto &c = ServiceLocator::instance();
        c.registerFactory<VideoPlayViewModel>([](ServiceLocator &) {
            return std::make_shared<VideoPlayViewModel>(VideoPlayData{}, nullptr, nullptr);
        });
        // The look-up finds nothing offline and asks the canned translator: the strip opens.
        translator = std::make_shared<TranslatorMock>(std::make_shared<JsonFileHelper>());
        c.registerFactory<PlayerEnglishSubtitleViewModel>([this](ServiceLocator &) {
            return std::make_shared<PlayerEnglishSubtitleViewModel>(translator, nullptr, nullptr);
        });
        stack.server.on("GET", "/api/cinema/subtitle/getdetails",
                        [this](const FakeRequest &) { return FakeReply::envelope(catalogueSubtitle(withTips)); });

        auto &l10n = Localization::instance();
        auto save = [](const QString &) { return QtFuture::makeReadyFuture(); };
        const QString locale = QString::fromLatin1(GetParam().locale);
        if (!l10n.isLoaded()) {
            ASSERT_TRUE(videotest::waitFor(
                [f = l10n.init(QStringLiteral(VESK_SOURCE_DIR "/assets/translations"), locale, save)] {
                    return f.isFinished();
                }));
        }
        auto set = l10n.setLocale(locale);
        ASSERT_TRUE(videotest::waitFor([&] { return set.isFinished(); }));

        ASSERT_TRUE(dir.isValid());
        clip = dir.filePath(QStringLiteral("clip.mp4"));
        ASSERT_TRUE(videotest::makeClip(clip, QStringLiteral("testsrc"), 10)) << "ffmpeg failed";
        writeFile(dir.filePath(QStringLiteral("en.srt")),
                  "1\n00:00:00,000 --> 00:00:04,500\n" + kOneLine.toUtf8() + "\n\n2\n00:00:05,000 --> 00:00:09,900\n"
                      + kTwoLines.toUtf8() + "\n\n");
        writeFile(dir.filePath(QStringLiteral("fa.srt")),
                  "1\n00:00:00,000 --> 00:00:09,900\n\xd8\xa7\xd9\x88 \xda\xa9\xd8\xaa\xd8\xa7\xd8\xa8\n\n");
        media = std::make_unique<MediaServer>(clip);
        ASSERT_TRUE(media->start());

        const QSize page = GetParam().page.isEmpty() ? QSize(1280, 800) : GetParam().page;
        view.resize(page);
        // The layout direction as the program's root gives it to its pages.
        writeFile(dir.filePath(QStringLiteral("Host.qml")),
                  "import QtQuick\nimport Vesk\nItem {\n    LayoutMirroring.enabled: Strings.isRtl\n"
                  "    LayoutMirroring.childrenInherit: true\n}\n");
        view.setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Host.qml"))));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override
    {
        AppWindowState::instance()->setFullScreen(false);
        takers.clear();
        delete page.data();
        PlayerScreenFixture::TearDown();
    }
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    bool local() const { return GetParam().player == Player::Local; }

    // The player as a page of the host, as the router's page host holds it.
    bool openPlayer(const QString &videoUrl)
    {
        auto *component = new QQmlComponent(view.engine(), &view);
        QVariantMap properties;
        if (local()) {
            component->setData("import Vesk\nVideoPlayScreen {}\n", QUrl());
        } else {
            QList<QPair<QString, QString>> query{{"subtitleId", "7"}, {"movieTitle", "Film"}};
            if (!videoUrl.isEmpty())
                query.append({"videoUrl", videoUrl});
            router->push(playerLocation(query));
            properties.insert(QStringLiteral("routeKey"), router->topKey());
            component->setData("import Vesk\nPlayerScreen {}\n", QUrl());
        }
        QObject *object = component->createWithInitialProperties(properties);
        page = qobject_cast<QQuickItem *>(object);
        if (!page) {
            ADD_FAILURE() << component->errorString().toStdString();
            return false;
        }
        page->setParentItem(view.rootObject());
        page->setSize(view.rootObject()->size());
        QObject::connect(view.rootObject(), &QQuickItem::widthChanged, page, [this] {
            page->setSize(view.rootObject()->size());
        });
        QObject::connect(view.rootObject(), &QQuickItem::heightChanged, page, [this] {
            page->setSize(view.rootObject()->size());
        });
        if (local()) {
            auto *screen = qobject_cast<VideoPlayScreenState *>(page);
            screen->openEnglishSubtitle(dir.filePath(QStringLiteral("en.srt")));
            screen->openNativeSubtitle(dir.filePath(QStringLiteral("fa.srt")));
            screen->initializeVideoPlayer(clip);
            return waitUntil([&] { return screen->playViewModel()->value().videoInitialized(); }, 30000);
        }
        return true;
    }

    VideoPlayScreenState *localScreen() const { return qobject_cast<VideoPlayScreenState *>(page); }
    PlayerScreenState *catalogueScreen() const { return qobject_cast<PlayerScreenState *>(page); }
    MpvPlayer *player() const
    {
        if (local())
            return localScreen()->player();
        auto *state = catalogueScreen()->videoState();
        return state ? state->player() : nullptr;
    }
    QQuickItem *named(const char *name) const { return findNamed(view.contentItem(), QLatin1String(name)); }
    QObject *overlay() const
    {
        return local() ? page->property("overlay").value<QObject *>()
                       : page->property("videoWidget").value<QObject *>()->property("overlay").value<QObject *>();
    }
    QString sentenceText() const
    {
        return local() ? localScreen()->playViewModel()->value().currentSentence.text
                       : catalogueScreen()->playerViewModel()->value().currentSentence.text;
    }
    PlayerEnglishSubtitleWidgetState *lookup() const
    {
        return qobject_cast<PlayerEnglishSubtitleWidgetState *>(named("englishLookup"));
    }
    bool stripShown() const { return lookup() && lookup()->showTranslationStrip(); }
    void setFilePanel(bool open)
    {
        if (local())
            localScreen()->playViewModel()->setShowSelectFile(open);
        else
            catalogueScreen()->setShowSelectFile(open);
    }
    bool filePanelOpen() const
    {
        return local() ? localScreen()->playViewModel()->value().showSelectFile : catalogueScreen()->showSelectFile();
    }
    bool barShown() const { return overlay()->property("controlsVisible").toBool(); }

    // Brings the player back to the state and the cue after a press did what its button does
    // (a seek, play, a dialog, another display mode, the strip or the panel).
    bool restore(State state, qint64 cueAt, const QString &cue)
    {
        const bool fullScreen = GetParam().page.isEmpty();
        if (AppWindowState::instance()->isFullScreen() != fullScreen) {
            if (local())
                localScreen()->setFullScreen(fullScreen);
            else
                catalogueScreen()->setFullScreen(fullScreen);
        }
        if (!waitUntil([&] { return player() && player()->isLoaded(); }, 20000))
            return false;
        if (player()->isPlaying())
            player()->pause();
        if (!waitUntil([&] { return !player()->isPlaying(); }, 10000))
            return false;
        if (page->property("videoDisplayMode").toString() != QLatin1String("video_ratio"))
            QMetaObject::invokeMethod(page, "toggleDisplayMode");
        closeDialogs();
        // A strip that should not be open goes with its sentence.
        const bool wantStrip = state == State::TranslationStrip;
        if (stripShown() && !wantStrip) {
            player()->seekTo(kBetween);
            if (!waitUntil([&] { return sentenceText().isEmpty(); }, 10000))
                return false;
        }
        if (sentenceText() != cue) {
            player()->seekTo(cueAt);
            if (!waitUntil([&] { return sentenceText() == cue; }, 10000))
                return false;
        }
        if (wantStrip && !stripShown()) {
            lookup()->select(QStringLiteral("is reading "));
            if (!waitUntil([&] { return stripShown(); }, 10000))
                return false;
        }
        setFilePanel(state == State::FilePanel);
        if (!waitUntil([&] { return page->property("videoDisplayMode").toString() == QLatin1String("video_ratio"); },
                       10000))
            return false;
        const bool wantBar = state != State::BarHidden;
        if (barShown() != wantBar)
            QMetaObject::invokeMethod(overlay(), "toggleShowingControlsState");
        if (!waitUntil([&] { return barShown() == wantBar; }, 10000))
            return false;
        // The bar has faded in or out.
        if (!waitUntil([&] {
                QQuickItem *bar = named("playPauseButton");
                return !bar || opacityOf(bar) == (wantBar ? 1.0 : 0.0) || !bar->isVisible();
            }, 10000))
            return false;
        // The line shows the cue's words.
        if (!waitUntil([&] { return !shownWords().isEmpty(); }, 10000))
            return false;
        return drawn();
    }
    void closeDialogs()
    {
        for (QObject *dialog : page->findChildren<QObject *>())
            if ((inherits(dialog, "QQuickAbstractDialog") || inherits(dialog, "QQuickPopup"))
                && dialog->property("visible").toBool())
                QMetaObject::invokeMethod(dialog, "close");
    }
    // A frame drawn since now: everything is laid out where it stands.
    bool drawn()
    {
        int frames = 0;
        const auto counting = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++frames; });
        view.update();
        const bool done = waitUntil([&] { return frames > 0; }, 10000);
        QObject::disconnect(counting);
        return done;
    }

    // Listens to everything in the window that could take a press.
    void listen()
    {
        takers.clear();
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // The window's own buttons (the catalogue player's title bar) are not the player's.
            if (isQmlType(item, "WindowTitleBar"))
                return;
            if (inherits(item, "QQuickAbstractButton"))
                takers.push_back({item, std::make_unique<QSignalSpy>(item, SIGNAL(clicked()))});
            else if (inherits(item, "QQuickMouseArea"))
                takers.push_back({item, std::make_unique<QSignalSpy>(item, SIGNAL(pressedChanged()))});
            // The picture's taps (play and pause, full screen).
            for (QObject *handler : item->children())
                if (inherits(handler, "QQuickTapHandler"))
                    takers.push_back({item, std::make_unique<QSignalSpy>(handler, SIGNAL(pressedChanged()))});
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(view.contentItem());
    }

    // Clicks the middle of `target`, as a person does: the pointer comes to it (unless the bar is
    // to stay hidden), presses and lets go. Names every item that took the press outside `home`
    // (and says so when nothing inside it did).
    QStringList click(QQuickItem *target, QQuickItem *home, bool move)
    {
        const QPointer<QQuickItem> guard(target);
        auto middle = [&] {
            return guard ? guard->mapToScene(QPointF(guard->width() / 2, guard->height() / 2)) : QPointF(-1, -1);
        };
        QPointF at = middle();
        videotest::SentPointer pointer(&view);
        if (move)
            pointer.move(at);
        // What the pointer's coming shows (the bar, the raised line) and a late position report
        // are laid out: the target stands still in two frames in a row.
        waitUntil([&] {
            const QPointF before = at;
            drawn();
            at = middle();
            return at == before;
        }, 5000);
        if (!guard)
            return {QStringLiteral("(it went before the press)")};
        if (move)
            pointer.move(at);
        listen();
        pointer.press(at);
        pointer.release(at);
        QCoreApplication::processEvents();
        QStringList wrong;
        bool taken = false;
        for (const Taker &t : takers) {
            if (t.spy->isEmpty() || !t.item)
                continue;
            bool inside = false;
            for (QQuickItem *i = t.item; i && !inside; i = i->parentItem())
                inside = i == home;
            if (inside)
                taken = true;
            else
                wrong << describe(t.item);
        }
        if (!taken)
            wrong.prepend(QStringLiteral("(not taken by it)"));
        return wrong;
    }
    static bool within(QQuickItem *item, const char *name)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (i->objectName() == QLatin1String(name))
                return true;
        return false;
    }
    static QString describe(QQuickItem *item)
    {
        QStringList path;
        for (QQuickItem *i = item; i && path.size() < 4; i = i->parentItem())
            if (!i->objectName().isEmpty())
                path << i->objectName();
        return QString::fromLatin1(item->metaObject()->className()) + QLatin1Char('<') + path.join(QLatin1Char('<'))
               + QLatin1Char('>');
    }

    // The buttons that show now: the learner's panel, the file button, the control bar.
    QList<QQuickItem *> shownButtons() const
    {
        QList<QQuickItem *> buttons;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible() || isQmlType(item, "WindowTitleBar"))
                return;
            // Not the back button: it leaves the page (pressed once, in the failed-open case).
            if (inherits(item, "QQuickAbstractButton") && effectivelyShown(item)
                && item->objectName() != QLatin1String("backButton")
                && QRectF(QPointF(0, 0), view.size()).contains(
                    item->mapToScene(QPointF(item->width() / 2, item->height() / 2))))
                buttons << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(view.contentItem());
        return buttons;
    }
    // The English line's words (a line break is no word).
    QList<QQuickItem *> shownWords() const
    {
        QList<QQuickItem *> words;
        QQuickItem *line = named("englishLine");
        if (!line || !line->isVisible())
            return words;
        for (int index = 0; index < 20; ++index) {
            QVariant item;
            QMetaObject::invokeMethod(line, "wordItem", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, index));
            if (auto *word = item.value<QQuickItem *>(); word && word->property("wordText").toString().trimmed().size())
                words << word;
        }
        return words;
    }

    // Presses everything that shows in this state and cue; the faults, one line each.
    QStringList pressAll(State state, qint64 cueAt, const QString &cue)
    {
        QStringList faults;
        const QString where = QStringLiteral("%1, %2: ").arg(QString::fromLatin1(stateName(state)),
                                                            cue.contains(QLatin1Char('\n')) ? "two lines" : "one line");
        if (!restore(state, cueAt, cue))
            return {where + QStringLiteral("the state could not be set up")};
        const bool move = state != State::BarHidden;

        // The buttons, found afresh after each press: a press may move the others.
        QStringList pressed;
        for (;;) {
            if (!restore(state, cueAt, cue))
                return faults << where + QStringLiteral("the state could not be set up again");
            QQuickItem *next = nullptr;
            QString name;
            for (QQuickItem *b : shownButtons()) {
                // Under the open file panel only its own buttons and the file button are meant.
                if (state == State::FilePanel && !within(b, "selectPanel") && b->objectName() != QLatin1String("selectFileButton"))
                    continue;
                name = describe(b) + QString::number(qintptr(b));
                if (!pressed.contains(name)) {
                    next = b;
                    break;
                }
            }
            if (!next)
                break;
            pressed << name;
            const QStringList wrong = click(next, next, move);
            if (!wrong.isEmpty())
                faults << where + describe(next) + QStringLiteral(" -> ") + wrong.join(QLatin1String(", "));
        }
        if (pressed.isEmpty() && state == State::BarShown)
            faults << where + QStringLiteral("no button shows");

        // The file panel's slots, the middle of each.
        if (state == State::FilePanel) {
            int slotCount = 0;
            for (const char *slotName : {"videoArea", "englishArea", "nativeArea"}) {
                if (!restore(state, cueAt, cue))
                    return faults << where + QStringLiteral("the state could not be set up again");
                QQuickItem *slot = nullptr;
                for (QQuickItem *item : page->findChildren<QQuickItem *>(QString::fromLatin1(slotName)))
                    if (isQmlType(item, "SelectFileDragDrop"))
                        slot = item;
                if (!slot || !slot->isVisible())
                    continue;
                ++slotCount;
                // A slot out of the panel's sight is scrolled to first, as the learner does.
                if (auto *list = named("slotList")) {
                    const QPointF top = slot->mapToItem(list, QPointF(0, 0));
                    if (top.y() < 0 || top.y() + slot->height() > list->height())
                        list->setProperty("contentY", qMax(0.0, list->property("contentY").toReal() + top.y()));
                    QCoreApplication::processEvents();
                }
                const QPointF middle = slot->mapToScene(QPointF(slot->width() / 2, slot->height() / 2));
                if (!QRectF(QPointF(0, 0), view.size()).contains(middle))
                    faults << where + QString::fromLatin1(slotName) + QStringLiteral(" lies outside the page");
                const QStringList wrong = click(slot, slot, move);
                if (!wrong.isEmpty())
                    faults << where + QString::fromLatin1(slotName) + QStringLiteral(" -> ")
                                  + wrong.join(QLatin1String(", "));
            }
            if (slotCount != (local() ? 3 : 1))
                faults << where + QStringLiteral("%1 slots").arg(slotCount);
            return faults;
        }

        // The words: each selects itself alone.
        waitUntil([&] { return shownWords().size() == 6; }, 5000);
        const int count = shownWords().size();
        if (count != 6) {
            QQuickItem *line = named("englishLine");
            faults << where + QStringLiteral("%1 words show (%2, \"%3\")")
                                  .arg(count)
                                  .arg(line && line->isVisible() ? "shown" : "hidden", sentenceText());
        }
        for (int i = 0; i < count; ++i) {
            if (!restore(state, cueAt, cue))
                return faults << where + QStringLiteral("the state could not be set up again");
            const QList<QQuickItem *> words = shownWords();
            if (i >= words.size())
                break;
            QQuickItem *word = words.at(i);
            const QString text = word->property("wordText").toString();
            QQuickItem *line = named("englishLine");
            QSignalSpy selected(line, SIGNAL(select(QString)));
            const QStringList wrong = click(word, line, move);
            if (!wrong.isEmpty() || selected.size() != 1 || selected.first().first().toString() != text + QLatin1Char(' '))
                faults << where + QStringLiteral("the word \"%1\" -> %2 %3")
                                      .arg(text, selected.isEmpty() ? QStringLiteral("(nothing selected)")
                                                                    : selected.first().first().toString(),
                                           wrong.join(QLatin1String(", ")));
        }

        // What the strip shows is not under a button.
        if (state == State::TranslationStrip) {
            if (!restore(state, cueAt, cue))
                return faults << where + QStringLiteral("the state could not be set up again");
            QQuickItem *strip = named("translationStrip");
            const QRectF shown = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
            for (QQuickItem *b : shownButtons())
                if (shown.intersects(b->mapRectToScene(QRectF(0, 0, b->width(), b->height()))))
                    faults << where + QStringLiteral("the strip lies under ") + describe(b);
        }
        return faults;
    }

    QTemporaryDir dir;
    QString clip;
    std::unique_ptr<MediaServer> media;
    std::shared_ptr<TranslatorMock> translator;
    QPointer<QQuickItem> page;
    std::vector<Taker> takers;
    bool withTips = false;
};

TEST_P(PressTargets, eachPressIsTakenByWhatLiesUnderIt)
{
    videotest::DrivenPointerOnly drivenPointer(&view);
    ASSERT_TRUE(openPlayer(media->url())) << "the film did not open";
    ASSERT_TRUE(waitUntil([&] { return player() && player()->isLoaded(); }, 30000)) << "the film did not open";
    ASSERT_TRUE(restore(State::BarShown, kOneLineAt, kOneLine)) << "the first cue never showed";

    QStringList faults;
    for (const auto &[at, cue] : {std::pair{kOneLineAt, kOneLine}, std::pair{kTwoLinesAt, kTwoLines}})
        for (State state : {State::BarShown, State::BarHidden, State::FilePanel, State::TranslationStrip})
            faults << pressAll(state, at, cue);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BothPlayers, PressTargets,
    ::testing::Values(PressCase{"LocalEnglishWindow", Player::Local, "en_US", QSize(812, 640)},
                      PressCase{"LocalPersianWindow", Player::Local, "fa_IR", QSize(812, 640)},
                      PressCase{"LocalEnglishSmallest", Player::Local, "en_US", QSize(544, 336)},
                      PressCase{"LocalPersianSmallest", Player::Local, "fa_IR", QSize(544, 336)},
                      PressCase{"LocalPersianFullScreen", Player::Local, "fa_IR", QSize()},
                      PressCase{"CatalogueEnglishWindow", Player::Catalogue, "en_US", QSize(900, 680)},
                      PressCase{"CataloguePersianWindow", Player::Catalogue, "fa_IR", QSize(900, 680)},
                      PressCase{"CatalogueEnglishSmallest", Player::Catalogue, "en_US", QSize(560, 440)},
                      PressCase{"CataloguePersianSmallest", Player::Catalogue, "fa_IR", QSize(560, 440)},
                      PressCase{"CatalogueEnglishFullScreen", Player::Catalogue, "en_US", QSize()}),
    [](const ::testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A catalogue film at an address where nothing listens: once the open has failed, the message
// stands clear of the panel's buttons, and each button, the back button last, takes its click.
class FailedOpenPresses : public PressTargets
{
};

TEST_P(FailedOpenPresses, theMessageStandsClearOfTheButtonsAndEachTakesItsClick)
{
    videotest::DrivenPointerOnly drivenPointer(&view);
    ASSERT_TRUE(openPlayer(QStringLiteral("http://127.0.0.1:1/clip.mp4")));
    ASSERT_TRUE(waitUntil([&] {
        return catalogueScreen()->playerViewModel()->value().loadingMessage == PlayerScreenState::videoErrorText();
    }, 30000)) << catalogueScreen()->playerViewModel()->value().loadingMessage.toStdString();
    QQuickItem *message = named("loadingMessage");
    ASSERT_TRUE(message && waitUntil([&] { return message->isVisible() && named("controlPanel")->isVisible(); }));
    ASSERT_TRUE(drawn());

    const QRectF text = message->mapRectToScene(QRectF(0, 0, message->width(), message->height()));
    EXPECT_GT(text.width(), 20);
    EXPECT_TRUE(QRectF(QPointF(0, 0), view.size()).contains(text)) << "the message reads whole";
    QList<QQuickItem *> buttons = shownButtons();
    EXPECT_GE(buttons.size(), 3) << "the subtitle's steps and speech";
    for (QQuickItem *b : buttons)
        EXPECT_FALSE(text.intersects(b->mapRectToScene(QRectF(0, 0, b->width(), b->height()))))
            << "the message lies under " << describe(b).toStdString();

    // What a press opened (the file panel, a dialog) is closed before the next.
    auto settle = [&] {
        setFilePanel(false);
        closeDialogs();
        return drawn();
    };
    for (QQuickItem *b : buttons) {
        ASSERT_TRUE(settle());
        const QStringList wrong = click(b, b, true);
        EXPECT_TRUE(wrong.isEmpty()) << describe(b).toStdString() << " -> " << wrong.join(", ").toStdString();
    }
    ASSERT_TRUE(settle());
    QQuickItem *back = named("backButton");
    ASSERT_TRUE(back && back->isVisible());
    const QStringList wrong = click(back, back, true);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CataloguePlayer, FailedOpenPresses,
    ::testing::Values(PressCase{"EnglishWindow", Player::Catalogue, "en_US", QSize(900, 680)},
                      PressCase{"PersianSmallest", Player::Catalogue, "fa_IR", QSize(560, 440)}),
    [](const ::testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Subtitle-only study (no film with the route, the file button at the picture's side): the
// sentence's word tips listed at the same side stand clear of the button, and a click takes each.
class SideTipsPresses : public PressTargets
{
};

TEST_P(SideTipsPresses, theTipsStandClearOfTheFileButtonAndEachTakesItsClick)
{
    videotest::DrivenPointerOnly drivenPointer(&view);
    withTips = true;
    ASSERT_TRUE(openPlayer(QString()));
    ASSERT_TRUE(waitUntil([&] { return catalogueScreen()->playerViewModel()->value().hasSubtitle(); }, 20000));
    // Without a film the first sentence is studied first.
    ASSERT_TRUE(waitUntil([&] { return sentenceText() == kOneLine; }, 10000)) << sentenceText().toStdString();

    auto sideTips = [&] {
        QList<QQuickItem *> tips;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (isQmlType(item, "SideWordTipWidget") && item->isVisible())
                tips << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(page);
        return tips;
    };
    QQuickItem *button = named("selectFileButton");
    ASSERT_TRUE(button);
    ASSERT_TRUE(waitUntil([&] { return sideTips().size() == 2 && button->isVisible(); }, 10000))
        << sideTips().size() << " tips, the file button " << (button->isVisible() ? "shown" : "hidden");
    ASSERT_TRUE(drawn());
    const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    for (QQuickItem *tip : sideTips()) {
        const QRectF tipRect = tip->mapRectToScene(QRectF(0, 0, tip->width(), tip->height()));
        EXPECT_FALSE(tipRect.intersects(buttonRect)) << tip->property("tip").toMap().value("wt").toString().toStdString();
        EXPECT_TRUE(QRectF(QPointF(0, 0), view.size()).contains(tipRect));
        const QStringList wrong = click(tip->childItems().first(), tip, true);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();
        ASSERT_TRUE(drawn());
    }
    const QStringList wrong = click(button, button, true);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return catalogueScreen()->showSelectFile(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    CataloguePlayer, SideTipsPresses,
    ::testing::Values(PressCase{"EnglishWindow", Player::Catalogue, "en_US", QSize(900, 680)},
                      PressCase{"PersianWindow", Player::Catalogue, "fa_IR", QSize(900, 680)},
                      PressCase{"EnglishSmallest", Player::Catalogue, "en_US", QSize(560, 440)},
                      PressCase{"PersianSmallest", Player::Catalogue, "fa_IR", QSize(560, 440)}),
    [](const ::testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

} // namespace

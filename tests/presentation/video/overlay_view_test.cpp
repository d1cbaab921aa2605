/*
 * Drives the player's QML controls in a real window and checks what a user would see or cause.
 * Each test builds a small QML scene with load, finds the parts by object name with child, then
 * sets properties or sends key, mouse and wheel events. Where playback matters, a real MpvPlayer
 * plays the test clip and is handed to the scene through its "player" property, so an event goes
 * from the window through the controls to the player. The player and the window react over time,
 * so most results are awaited with waitFor. A test opens and pauses the clip, and gives the scene
 * focus if it sends keys, before it measures anything.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "presentation/video/video_test_support.h"
#include "widget/player/mpv_player.h"

using videotest::waitFor;

namespace {

// Returns null after recording a failure when the QML doesn't compile or create, so callers must
// assert on the result before using it. The view takes over the root, which is therefore valid
// only as long as the view.
QObject *load(QQuickView &view, const QByteArray &qml)
{
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.engine()->addImportPath(QStringLiteral(VESK_BINARY_DIR "/qml"));
    // The root item takes the view's size, whatever width the QML gives it. Fixed coordinates in
    // the tests, such as (400, 150), count on the 800 by 450 set here.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(800, 450);
    // The component is a child of the view, so it lives as long as the scene created from it.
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

// Searches the whole object tree below root, but not root itself, and gives null when no item has
// that name. Parts that come and go with the bar must be looked up again, not kept.
QQuickItem *child(QObject *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// Delivers a press and a release at once, so the key handlers have run when this returns; only
// what they start in the player needs waiting for. The window passes keys to the item with focus,
// so the caller gives focus first. scan is the physical key, which lets a test send a letter from
// another layout on a known key.
void sendKey(QQuickView &view, int key, Qt::KeyboardModifiers mods, quint32 scan, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, scan, 0, 0, text);
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, scan, 0, 0, text);
    QCoreApplication::sendEvent(&view, &release);
}

// The test clip opened and paused at its start.
bool openPausedClip(MpvPlayer &player)
{
    const QString clip = videotest::testClip();
    if (clip.isEmpty())
        return false;
    // Counting starts before open, so the signal can't slip by. The wait also needs a duration
    // above 0, because later seeks and fractions of the film are worked out from it.
    videotest::SignalCounter opened(&player, &MpvPlayer::opened);
    player.open(clip);
    if (!waitFor([&] { return opened.count() == 1 && player.duration() > 0; }))
        return false;
    player.pause();
    // Pausing takes effect later; returning earlier would let the position drift under a test that
    // compares it.
    return waitFor([&] { return !player.isPlaying(); });
}

} // namespace

// Runs the button panel alone, with no player: two properties decide which buttons show, and speed
// is passed in and requested as whole tenths.
TEST(ControlPanelView, ButtonsFollowVideoAndSubtitle)
{
    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        PlayerControlButtons { property int requested: 0; onPlaySpeedChange: (t) => requested = t })");
    ASSERT_TRUE(root);
    const char *all[] = {"forward", "backward", "nextSentence", "prevSentence", "repeat",
                         "textToSpeech", "config", "playSpeed", "displayMode"};
    // The four combinations of video and subtitle. "repeat" and "config" appear in the last row
    // only, as they need both; the other buttons need just one of the two.
    struct { bool video, subtitle; std::vector<std::string> shown; } cases[] = {
        {false, false, {}},
        {false, true, {"nextSentence", "prevSentence", "textToSpeech"}},
        {true, false, {"forward", "backward", "playSpeed", "displayMode"}},
        {true, true, {"forward", "backward", "nextSentence", "prevSentence", "repeat", "textToSpeech",
                      "config", "playSpeed", "displayMode"}},
    };
    for (const auto &c : cases) {
        root->setProperty("isVideoInitialized", c.video);
        root->setProperty("hasSubtitle", c.subtitle);
        for (const char *name : all) {
            // Buttons missing from the row are checked to be hidden as well, so one that shows too
            // early fails just as one that stays away.
            const bool expected = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
            EXPECT_EQ(child(root, name)->isVisible(), expected) << name << " video " << c.video << " sub " << c.subtitle;
        }
    }
    // Checked on the button's parent, with video and subtitle both still on from the last case:
    // the space around the back button is hidden too.
    EXPECT_FALSE(child(root, "backButton")->parentItem()->isVisible());
    for (const auto &[tenths, label] : {std::pair{8, "0.8 x"}, std::pair{20, "2.0 x"}, std::pair{10, "1.0 x"}}) {
        root->setProperty("playSpeed", tenths);
        EXPECT_EQ(child(root, "speedLabel")->property("text").toString(), QString::fromLatin1(label));
    }
    // From 28 tenths one click must ask for 30. The panel reports the wish through its signal, and
    // the handler above stores it; keeping speed in range is left to the receiver.
    root->setProperty("playSpeed", 28);
    QMetaObject::invokeMethod(child(root, "speedUp"), "clicked");
    EXPECT_EQ(root->property("requested").toInt(), 30) << "the panel does not bound the speed";
    // No button takes keyboard focus, so Space never clicks one.
    EXPECT_EQ(child(root, "forward")->property("focusPolicy").toInt(), int(Qt::NoFocus));
}

// Runs the whole overlay over a playing clip: first keys, then the bar's showing and hiding and
// the subtitle line's movement with it.
TEST(OverlayView, KeysReachThePlayerAndTheBarFollowsThePointer)
{
    const QString clip = videotest::testClip();
    ASSERT_FALSE(clip.isEmpty());
    // Declared before the view so that it is destroyed after it: the scene holds a pointer to this
    // player until the view is gone.
    MpvPlayer player;
    QQuickView view;
    // Set up before the window is shown, because the bar's shows and hides are counted below and a
    // stray pointer event would add to them.
    videotest::DrivenPointerOnly drivenPointer(&view);
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        PlayerCustomControlView {
            id: overlay
            property int english: 0
            property int nativeSteps: 0
            property var shows: []
            hasVideo: true
            hasEnglishSubtitleDelay: true
            hasNativeSubtitleDelay: true
            englishSubtitleWidget: Text { objectName: "englishLine"; text: "Hello"; color: "white" }
            onEnglishSubtitleDelay: (up) => english += up ? 1 : -1
            onNativeSubtitleDelay: (up) => nativeSteps += 1
            onShowControlsChanged: (v) => shows = shows.concat([v])
        })");
    ASSERT_TRUE(root);
    root->setProperty("player", QVariant::fromValue(&player));
    ASSERT_TRUE(waitFor([&] { return view.isExposed(); }));
    // Both are needed for keys: the window is asked to become active, and the overlay becomes the
    // item that receives what sendKey puts into the window.
    view.requestActivate();
    qobject_cast<QQuickItem *>(root)->forceActiveFocus();

    int opened = 0;
    QObject::connect(&player, &MpvPlayer::opened, [&] { ++opened; });
    player.open(clip);
    ASSERT_TRUE(waitFor([&] { return opened == 1 && player.duration() > 0; }));
    player.pause();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));

    sendKey(view, Qt::Key_Space, Qt::NoModifier, 65, QStringLiteral(" "));
    EXPECT_TRUE(waitFor([&] { return player.isPlaying(); })) << "Space toggles play";
    sendKey(view, Qt::Key_BracketRight, Qt::NoModifier, 35, QStringLiteral("]"));
    sendKey(view, Qt::Key_BracketLeft, Qt::ControlModifier, 34);
    // The Persian layout's letter on the physical [ key.
    sendKey(view, 0x062C, Qt::NoModifier, 34, QString(QChar(0x062C)));
    // Plain ] adds 1 and the Persian letter on the [ key takes 1 away, which gives 0; Ctrl+[ is
    // the single native step. If the key were matched by its letter and not its position, the
    // total would stay at 1. nativeSteps counts steps in either direction.
    EXPECT_EQ(root->property("english").toInt(), 0);
    EXPECT_EQ(root->property("nativeSteps").toInt(), 1);

    QQuickItem *line = child(root, "englishLine");
    ASSERT_TRUE(line);
    // The pointer may already rest over the new window: start from a hidden bar.
    ASSERT_TRUE(waitFor([&] { return !root->property("controlsVisible").toBool(); }, 8000));
    // Changes recorded so far, by the window's opening for instance, are cut off by this count
    // when the list is read at the end.
    const int shownBefore = root->property("shows").toList().size();
    // Taken while the bar is hidden, as the line's low position. Scene y grows downwards, so a
    // raised line has a smaller y, and the check below asks for more than 50 pixels of rise.
    const qreal lowY = line->mapToScene(QPointF(0, 0)).y();
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 200), QPointF(400, 200), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    ASSERT_TRUE(waitFor([&] { return root->property("controlsVisible").toBool(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return line->mapToScene(QPointF(0, 0)).y() < lowY - 50; }, 2000))
        << "the English line rises above the bar";
    // 3 s after the last movement the bar hides again.
    ASSERT_TRUE(waitFor([&] { return !root->property("controlsVisible").toBool(); }, 8000));
    // Shown once by the one move, hidden once by the delay: only the test's pointer reaches the window.
    QStringList shows;
    for (const QVariant &shown : root->property("shows").toList().mid(shownBefore))
        shows << (shown.toBool() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    EXPECT_EQ(shows.join(QLatin1Char(' ')).toStdString(), "shown hidden");
}

// Where the English line and the seek bar's track stand, over a real player:
// while the bar shows the line is raised clear above the track, at rest and
// hovered, in the window's bar and in full screen's, from the smallest picture
// to a full screen; a click and a drag on the track under the line seek there
// and select no word. While the bar is hidden the line stands at the foot and
// no track is left to take the pointer.
TEST(OverlayView, TheEnglishLineStandsClearAboveTheSeekBarsTrack)
{
    MpvPlayer player;
    ASSERT_TRUE(openPausedClip(player));

    QQuickView view;
    videotest::DrivenPointerOnly drivenPointer(&view);
    videotest::SentPointer pointer(&view);
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        PlayerCustomControlView {
            property int selections: 0
            hasVideo: true
            // As the players build it: the sentence centred at the line's foot.
            englishSubtitleWidget: Item {
                implicitHeight: line.implicitHeight
                SubtitleWidget {
                    id: line
                    objectName: "englishLine"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    maxWidth: parent.width
                    text: "reading the line that stands over the bar"
                    onSelect: selections += 1
                }
            }
        })");
    ASSERT_TRUE(root);
    auto *overlay = qobject_cast<QQuickItem *>(root);
    root->setProperty("player", QVariant::fromValue(&player));
    // The bar may not exist yet when load returns, so the condition itself fetches it and leaves
    // the pointer in bar once found.
    QObject *bar = nullptr;
    ASSERT_TRUE(waitFor([&] { return (bar = child(root, "controlBar")) != nullptr; }));
    // Ten minutes, far longer than the test: the bar can't time out between two measurements and
    // hides only when a case makes the pointer leave.
    bar->property("controlsState").value<QObject *>()->setProperty("hideDelayMs", 600000);
    QQuickItem *line = child(root, "englishLine");
    ASSERT_TRUE(line);

    const auto scene = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    // Looked up at each use, since the track goes away with the hidden bar and a stored pointer
    // would be left behind.
    const auto track = [&] { return child(root, "seekTrack"); };
    // One window size and bar state. The picture's size is set through the view, and fullScreen
    // only switches the overlay's property; the window itself isn't made full screen.
    struct Case
    {
        const char *name;
        QSize size;
        bool fullScreen;
        bool barShown;
    };
    // Order matters: each hidden row follows the shown row of the same size, so the leave event
    // acts on a bar that is really there.
    const Case cases[] = {
        {"the smallest picture, bar shown", {544, 306}, false, true},
        {"the smallest picture, bar hidden", {544, 306}, false, false},
        {"the window, bar shown", {800, 450}, false, true},
        {"the window, bar hidden", {800, 450}, false, false},
        {"full screen, bar shown", {1280, 800}, true, true},
        {"full screen, bar hidden", {1280, 800}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.resize(c.size);
        root->setProperty("fullScreen", c.fullScreen);
        // Positions are measured only after the overlay has the new size, or they would belong to
        // the case before.
        ASSERT_TRUE(waitFor([&] { return overlay->size() == QSizeF(c.size); }));
        if (!c.barShown) {
            // The pointer leaves the picture.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&view, &leave);
            ASSERT_TRUE(waitFor([&] { return !track(); }, 5000)) << "the hidden bar keeps its track";
            EXPECT_FALSE(root->property("controlsVisible").toBool());
            // Lets pending layout work finish before the line's edge is compared exactly: in a
            // picture 306 high, its bottom must be at 306.
            QCoreApplication::processEvents();
            EXPECT_DOUBLE_EQ(scene(line).bottom(), c.size.height()) << "the line stands at the foot";
            continue;
        }
        // Shows the bar without placing a pointer, so the first comparison sees the track at rest,
        // before hovering makes it thicker.
        QMetaObject::invokeMethod(root, "pointerEntered");
        ASSERT_TRUE(waitFor([&] { return track() && track()->isVisible() && root->property("controlsVisible").toBool(); }));
        QQuickItem *seekBar = child(root, "seekBar");
        ASSERT_TRUE(seekBar);
        QCoreApplication::processEvents();
        EXPECT_LE(scene(line).bottom(), scene(track()).top()) << "at rest: the line " << scene(line).bottom()
                                                               << ", the track " << scene(track()).top();

        // The pointer on the track, under the middle of the line: the track grows, and still clear.
        const QRectF hit = scene(seekBar);
        // Horizontally the middle of the line, vertically the middle of the track: where a line
        // reaching too low would catch the pointer first.
        const QPointF under(scene(line).center().x(), scene(track()).center().y());
        ASSERT_TRUE(hit.contains(under));
        pointer.move(under);
        // A height above 5.5 is taken as the sign that the hover has arrived and the track has
        // grown; the gap is then measured again, as a thicker track leaves less room.
        ASSERT_TRUE(waitFor([&] { return track()->height() > 5.5; }, 3000)) << track()->height();
        EXPECT_LE(scene(line).bottom(), scene(track()).top()) << "hovered: the line " << scene(line).bottom()
                                                               << ", the track " << scene(track()).top();

        const auto at = [&](double fraction) { return qint64(player.duration() * fraction); };
        // Within 300 ms of the target, as a seek need not land on the exact millisecond.
        const auto near = [&](double fraction) { return std::abs(player.position() - at(fraction)) < 300; };
        // The share of the seek bar left of the click. For a bar from x 20 to 780, a click at 400
        // gives 380 / 760 = 0.5, so the film should go to its middle.
        const double middle = (under.x() - hit.left()) / hit.width();
        pointer.click(under);
        EXPECT_TRUE(waitFor([&] { return near(middle); }, 5000))
            << "clicked at " << at(middle) << ", the film is at " << player.position();
        // The drag begins at 20% and ends at 80% of the bar, so reaching 0.8 shows that the film
        // follows the pointer to its release and doesn't stop at the press.
        const QPointF from(hit.left() + hit.width() * 0.2, under.y());
        const QPointF to(hit.left() + hit.width() * 0.8, under.y());
        pointer.drag(from, to);
        EXPECT_TRUE(waitFor([&] { return near(0.8); }, 5000))
            << "dragged to " << at(0.8) << ", the film is at " << player.position();
        // Never reset between cases, so a word selected in an earlier one would still show here.
        EXPECT_EQ(root->property("selections").toInt(), 0) << "the line took the pointer";
    }
}

// The look-up popups hang from the English line, and an open popup takes the
// hover from the bar, which then hides: the line must not drop under the popup.
TEST(OverlayView, TheEnglishLineKeepsItsPlaceWhileItHoldsIt)
{
    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        PlayerCustomControlView {
            englishSubtitleWidget: Text { objectName: "englishLine"; property bool holdsPlace: false; text: "Hello" }
        })");
    ASSERT_TRUE(root);
    QQuickItem *line = child(root, "englishLine");
    ASSERT_TRUE(line);
    const auto y = [&] { return line->mapToScene(QPointF(0, 0)).y(); };
    // The line's place before any step, with the bar not yet shown; later positions are judged
    // against it.
    const qreal low = y();
    // The steps build on each other, and from one to the next a single property changes. While
    // holds is false the line follows the bar; while it is true the line stays where it was when
    // the hold began. So step three stays raised with the bar hidden, step six stays low with the
    // bar shown, and the last step catches up with the bar.
    struct Step { const char *what; bool holds, barShown; bool raised; } steps[] = {
        {"the bar shows", false, true, true},
        {"a popup opens", true, true, true},
        {"the bar hides under the popup", true, false, true},
        {"the popup closes", false, false, false},
        {"a popup opens over a hidden bar", true, false, false},
        {"the bar shows under it", true, true, false},
        {"it closes", false, true, true},
    };
    for (const Step &s : steps) {
        line->setProperty("holdsPlace", s.holds);
        root->setProperty("controlsVisible", s.barShown);
        // Read without waiting, so the line's place must follow the two properties at once.
        EXPECT_EQ(y() < low - 50, s.raised) << s.what;
    }
}

// Clicks the dialog's real buttons with the mouse and compares the shown text with the list of
// directions that the dialog reported.
TEST(DelayDialogView, ShowsSecondsAndSteps)
{
    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        VideoConfig { property var steps: []; delay: 0; onDelayChange: (up) => steps = steps.concat([up]) })");
    ASSERT_TRUE(root);
    QQuickItem *value = child(root, "counterValue");
    ASSERT_TRUE(value) << "the delay shows in a CounterButton";
    EXPECT_EQ(value->property("text").toString(), QStringLiteral("0.0 s"));
    QQuickItem *minus = child(root, "counterMinus");
    QQuickItem *plus = child(root, "counterPlus");
    ASSERT_TRUE(minus && plus);
    // Turns an item's middle into window coordinates, which is what the mouse functions expect
    // when given the view.
    auto centre = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    // Two taps: one step each.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre(minus));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre(minus));
    // Each tap is worth 500 ms, so two on minus take the delay from 0 to -1000 ms, shown as "-1.0
    // s".
    EXPECT_EQ(value->property("text").toString(), QStringLiteral("-1.0 s"));
    EXPECT_EQ(root->property("steps").toList(), QVariantList({false, false}));
    // Held down, the plus button keeps stepping until it is released.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, centre(plus));
    // The two taps are already in the list, so five entries mean that the held button has stepped
    // at least three times.
    EXPECT_TRUE(waitFor([&] { return root->property("steps").toList().size() >= 5; }, 10000));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, centre(plus));
    // Copied after the release, so the number of steps no longer changes while the text is worked
    // out from it.
    const QVariantList steps = root->property("steps").toList();
    EXPECT_EQ(steps.mid(2), QVariantList(steps.size() - 2, true));
    // The first two steps made -1000 ms and each later one adds 500. With 5 steps in all: -1000 +
    // 500 * 3 = 500 ms, so the text must be "0.5 s".
    EXPECT_EQ(value->property("text").toString(), QStringLiteral("%1 s").arg((-1000 + 500 * (steps.size() - 2)) / 1000.0, 0, 'f', 1));
}

// The hint and the path take turns: an empty fileText shows the hint, and a set one replaces it.
TEST(SelectFileView, FileTextUntilChosenAndLongPathKeepsItsEnd)
{
    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        SelectFileDragDrop { width: 200; buttonText: "Select file"; allowedExtensions: ["srt"] })");
    ASSERT_TRUE(root);
    EXPECT_TRUE(child(root, "hint")->isVisible());
    // 570 characters of folders and 12 of file name. It has to be this long because load stretches
    // the item to the 800 pixel view, whatever its own width says.
    root->setProperty("fileText", QStringLiteral("/a/very/long/folder").repeated(30) + QStringLiteral("/film.en.srt"));
    QQuickItem *path = child(root, "pathText");
    EXPECT_TRUE(path->isVisible());
    EXPECT_FALSE(child(root, "hint")->isVisible());
    // Cutting on the left drops the leading folders and keeps the file name readable.
    EXPECT_EQ(path->property("elide").toInt(), int(Qt::ElideLeft));
    EXPECT_TRUE(waitFor([&] { return path->property("truncated").toBool(); }, 5000));
}

// A bar given no keyboard map uses its own: real key events into its window
// drive a real player.
TEST(ControlBarView, BuiltInKeyMapWithoutShortcuts)
{
    MpvPlayer player;
    ASSERT_TRUE(openPausedClip(player));

    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        CustomVideoControls {
            property int toggles: 0
            onToggleFullScreenRequested: { toggles += 1; fullScreen = !fullScreen }
        })");
    ASSERT_TRUE(root);
    auto *bar = qobject_cast<QQuickItem *>(root);
    root->setProperty("player", QVariant::fromValue(&player));
    ASSERT_TRUE(waitFor([&] { return view.isExposed(); }, 5000));
    view.requestActivate();
    bar->forceActiveFocus();
    // Keys sent before the bar has focus would not reach its key map, and the checks below would
    // fail for the wrong reason.
    ASSERT_TRUE(waitFor([&] { return bar->hasActiveFocus(); }, 5000));

    // A known start for the arrow keys: Right adds 2000 ms to reach 5000, then two Lefts take off
    // 4000 to reach 1000.
    player.seekTo(3000);
    ASSERT_TRUE(waitFor([&] { return std::abs(player.position() - 3000) < 100; }));
    sendKey(view, Qt::Key_Right, Qt::NoModifier, 114);
    EXPECT_TRUE(waitFor([&] { return std::abs(player.position() - 5000) < 100; })) << player.position();
    sendKey(view, Qt::Key_Left, Qt::NoModifier, 113);
    // Sent without waiting for the first Left to finish, so both steps must count even when they
    // come quickly.
    sendKey(view, Qt::Key_Left, Qt::NoModifier, 113);
    EXPECT_TRUE(waitFor([&] { return std::abs(player.position() - 1000) < 100; })) << player.position();
    sendKey(view, 0x0627, Qt::NoModifier, 31); // I under a Persian layout
    // Ten seconds on from 1000 is 11000; a clip shorter than that stops at its end, which is
    // accepted too.
    EXPECT_TRUE(waitFor([&] { return std::abs(player.position() - 11000) < 100 || player.position() == player.duration(); }))
        << player.position();

    player.setVolume(50);
    ASSERT_TRUE(waitFor([&] { return player.volume() == 50; }));
    sendKey(view, Qt::Key_Up, Qt::NoModifier, 111);
    EXPECT_TRUE(waitFor([&] { return player.volume() == 55; }));
    // A key that does nothing leaves nothing to wait for, so a plain Down follows it. From 55 the
    // volume then reaches 50; had Ctrl+Up added a step, it would end at 55.
    sendKey(view, Qt::Key_Up, Qt::ControlModifier, 111);
    sendKey(view, Qt::Key_Down, Qt::NoModifier, 116);
    EXPECT_TRUE(waitFor([&] { return player.volume() == 50; })) << "Ctrl+Up does nothing";

    // The jump above may have left the film at its end, where there would be nothing left to play.
    player.seekTo(1000);
    sendKey(view, Qt::Key_Space, Qt::NoModifier, 65, QStringLiteral(" "));
    EXPECT_TRUE(waitFor([&] { return player.isPlaying(); }));
    sendKey(view, Qt::Key_Space, Qt::NoModifier, 65, QStringLiteral(" "));
    EXPECT_TRUE(waitFor([&] { return !player.isPlaying(); }));

    // Escape leaves full screen only; F toggles it.
    sendKey(view, Qt::Key_Escape, Qt::NoModifier, 9);
    // Read without waiting, as sendKey has already run the handlers. The scene's handler flips
    // fullScreen on each request, and the second Escape depends on that.
    EXPECT_EQ(root->property("toggles").toInt(), 0);
    sendKey(view, Qt::Key_F, Qt::NoModifier, 41, QStringLiteral("f"));
    EXPECT_EQ(root->property("toggles").toInt(), 1);
    EXPECT_TRUE(root->property("fullScreen").toBool());
    sendKey(view, Qt::Key_Escape, Qt::NoModifier, 9);
    EXPECT_EQ(root->property("toggles").toInt(), 2);
    EXPECT_FALSE(root->property("fullScreen").toBool());
}

// The bar over a picture that counts its clicks, as the players' pictures do.
// In full screen the bar's gestures are on, yet a click still reaches the
// picture; the wheel and a vertical drag set the volume, and only a vertical
// turn of the wheel does (over the picture, and over the volume button
// outside full screen).
TEST(ControlBarView, ClicksPassToThePictureAndOnlyAVerticalWheelSetsTheVolume)
{
    const QString clip = videotest::testClip();
    ASSERT_FALSE(clip.isEmpty());
    MpvPlayer player;
    videotest::SignalCounter opened(&player, &MpvPlayer::opened);
    player.open(clip);
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1 && player.duration() > 0; }));
    player.pause();

    QQuickView view;
    QObject *root = load(view, R"(
        import QtQuick
        import Vesk
        Item {
            property int clicks: 0
            property alias bar: controls
            TapHandler { onTapped: clicks += 1 }
            CustomVideoControls { id: controls; objectName: "controls"; anchors.fill: parent; fullScreen: true }
        })");
    ASSERT_TRUE(root);
    QObject *bar = root->property("bar").value<QObject *>();
    ASSERT_TRUE(bar);
    // Set on the bar and not on root, since here the root is the picture and the bar is its child.
    bar->setProperty("player", QVariant::fromValue(&player));
    ASSERT_TRUE(waitFor([&] { return view.isExposed(); }, 5000));

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 150));
    EXPECT_TRUE(waitFor([&] { return root->property("clicks").toInt() == 1; }, 5000))
        << "a click in full screen reaches the picture";

    // Sends one wheel event at a place in the window. The angle is in eighths of a degree, so 120
    // is one notch of a common mouse wheel; a positive y turns up.
    auto wheel = [&](QPointF at, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        QWheelEvent e(at, view.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(&view, &e);
    };
    player.setVolume(50);
    ASSERT_TRUE(waitFor([&] { return player.volume() == 50; }));
    // One wheel event and the volume that must stand after it.
    struct Turn
    {
        const char *name;
        QPoint angle;
        Qt::ScrollPhase phase;
        double after;
    };
    // The volumes carry on from row to row, starting at 50. If the sideways turn had counted as a
    // step, the "up" row would reach 60 and not 55. The table ends where it began, so it can be
    // run again over the volume button.
    const Turn turns[] = {
        {"sideways", QPoint(120, 0), Qt::NoScrollPhase, 50},
        {"a touchpad's end of scroll", QPoint(0, 0), Qt::ScrollEnd, 50},
        {"up", QPoint(0, 120), Qt::NoScrollPhase, 55},
        {"down", QPoint(0, -120), Qt::NoScrollPhase, 50},
    };
    for (const Turn &t : turns) {
        wheel(QPointF(400, 150), t.angle, t.phase);
        // The next vertical step shows that the one before was taken or left.
        EXPECT_TRUE(waitFor([&] { return player.volume() == t.after; }, 3000)) << t.name << " " << player.volume();
    }
    // A volume change that comes late, after the last row has passed, gets the chance to show
    // here.
    QCoreApplication::processEvents();
    EXPECT_EQ(player.volume(), 50);

    // A vertical drag: up raises the volume.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    // Moves in ten small steps, as a hand would, so that the gesture can be recognised as a drag
    // and followed.
    for (int y = 290; y >= 200; y -= 10)
        QTest::mouseMove(&view, QPoint(400, y));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
    EXPECT_TRUE(waitFor([&] { return player.volume() > 50; }, 3000)) << player.volume();
    EXPECT_EQ(root->property("clicks").toInt(), 1) << "a drag is no click";

    // Outside full screen the picture's wheel is the page's; the volume button takes it.
    bar->setProperty("fullScreen", false);
    // The drag left the volume at some value above 50; the table needs its starting value back.
    player.setVolume(50);
    ASSERT_TRUE(waitFor([&] { return player.volume() == 50; }));
    // The bar stays shown for the whole sequence.
    QObject *barState = bar->property("controlsState").value<QObject *>();
    ASSERT_TRUE(barState);
    barState->setProperty("hideDelayMs", 600000);
    // The pointer's movement brings up the bar, and with it the volume button that the next turns
    // need.
    QTest::mouseMove(&view, QPoint(410, 150));
    QQuickItem *volumeButton = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Fetched again on each try, and accepted only once it is visible and has a width, so the
        // point worked out from it lies on a laid-out button.
        volumeButton = child(bar, "volumeButton");
        return volumeButton && volumeButton->isVisible() && volumeButton->width() > 0;
    }, 5000));
    const QPointF onButton = volumeButton->mapToScene(QPointF(12, volumeButton->height() / 2));
    for (const Turn &t : turns) {
        wheel(onButton, t.angle, t.phase);
        EXPECT_TRUE(waitFor([&] { return player.volume() == t.after; }, 3000)) << t.name << " " << player.volume();
    }
    // The picture's wheel is the page's outside full screen: after a turn up
    // over it and one down over the button, the volume is one step down.
    wheel(QPointF(400, 150), QPoint(0, 120));
    wheel(onButton, QPoint(0, -120));
    // The turn over the picture leaves 50 and the one over the button makes it 45. If the
    // picture's turn had counted, the two would cancel out and the volume would be back at 50.
    EXPECT_TRUE(waitFor([&] { return player.volume() == 45; }, 3000)) << player.volume();
}

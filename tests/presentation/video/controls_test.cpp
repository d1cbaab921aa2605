/*
 * Drives the player's control bar, its clicks, keys and delay setting, and the file picking that
 * feeds it, mostly as plain state objects with no window. Input goes in through method calls, and
 * the results are read from return values, getters and emitted signals. Where a timer or the real
 * player is involved, waitFor holds the test until the state has settled, because those changes
 * arrive later. Signals are gathered in lists or counters, so a repeated or missing emission fails
 * a test as surely as a wrong value does.
 */
#include <gtest/gtest.h>

#include "core/util/dialog_helper.h"
#include "page/select_video/player_select_file_checker.h"
#include "presentation/video/video_test_support.h"
#include "widget/common/select_file_drag_drop_state.h"
#include "widget/player/material_desktop_video_controls_state.h"
#include "widget/player/mpv_player.h"
#include "widget/player/picture_taps.h"
#include "widget/player/player_shortcuts.h"
#include "widget/player/video_config_state.h"

#include <QTemporaryDir>

using videotest::SignalCounter;
using videotest::waitFor;

TEST(DesktopControls, ShowsOnPointerAndHidesAfterDelayThenUnmounts)
{
    MaterialDesktopVideoControlsState bar;
    EXPECT_EQ(bar.hideDelayMs(), 3000);
    EXPECT_FALSE(bar.mount());
    EXPECT_FALSE(bar.isVisible());

    QList<bool> told;
    QObject::connect(&bar, &MaterialDesktopVideoControlsState::visibilityChanged, [&](bool v) { told << v; });
    bar.onEnter();
    EXPECT_TRUE(bar.mount() && bar.isVisible());
    EXPECT_TRUE(bar.hideTimerActive());
    // The shift follows visibility, not mounting: it is 56 while the bar shows and already 0
    // below, when the bar is hidden but still mounted for its fade.
    EXPECT_EQ(bar.subtitleShift(), 56);

    // Each movement restarts the one timer; the owner is told only of changes.
    bar.setHideDelayMs(60);
    // The delay is cut from 3000 to 60 before these calls, so the timer they restart runs out
    // soon. The 5000 is only the most the test will wait.
    bar.onHover();
    bar.onHover();
    ASSERT_TRUE(waitFor([&] { return !bar.isVisible(); }, 5000));
    // One enter and two hovers gave a single true. Comparing the whole list catches a repeated
    // emission that a check of the last value would miss.
    EXPECT_EQ(told, (QList<bool>{true, false}));
    EXPECT_TRUE(bar.mount()) << "stays in the tree until the fade ends";
    EXPECT_EQ(bar.subtitleShift(), 0);
    bar.onFadeFinished();
    EXPECT_FALSE(bar.mount());

    // Pressing on the seek bar holds the bar; releasing starts a new timer.
    bar.onHover();
    // The hover just before is needed: the bar was unmounted, and it must be showing with a
    // running timer for the seek to have something to stop.
    bar.onSeekStart();
    EXPECT_FALSE(bar.hideTimerActive());
    bar.onSeekEnd();
    EXPECT_TRUE(bar.hideTimerActive());

    // Leaving hides at once; a tap toggles.
    bar.onExit();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(bar.hideTimerActive());
    bar.toggleShowingControlsState();
    EXPECT_TRUE(bar.isVisible());
    bar.toggleShowingControlsState();
    EXPECT_FALSE(bar.isVisible());
    // Three pairs in order: enter and timeout, hover and exit, then the two toggles. The seek adds
    // nothing, since the bar stays visible all through it.
    EXPECT_EQ(told, (QList<bool>{true, false, true, false, true, false}));
}

// Clicks on the picture in the tap handler's counts: a single click acts once
// its interval has passed, a double click acts alone, and a single action the
// loop ran too early (the second click seen late) is undone.
TEST(PictureTaps, ASingleClickWaitsAndADoubleClickActsAlone)
{
    struct Case
    {
        const char *name;
        QList<int> counts;     // tapCount of each tap, in order
        bool waitBetween;      // the interval passes after the first tap
        int singles;           // single actions at the end, once nothing is pending
        int doubles;
    };
    // The third tap of a triple click counts as a new single click, so it ends with one single and
    // one double. In the late case the first single has already gone out, and the second tap sends
    // another to undo it before the double, hence 2 and 1. This undo works only if the single
    // action is a toggle.
    const Case cases[] = {
        {"a click", {1}, false, 1, 0},
        {"a double click", {1, 2}, false, 0, 1},
        {"a triple click: double, then a click", {1, 2, 3}, false, 1, 1},
        {"a double click seen late undoes the click", {1, 2}, true, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PictureTaps taps;
        taps.setInterval(120);
        SignalCounter singles(&taps, &PictureTaps::singleTap);
        SignalCounter doubles(&taps, &PictureTaps::doubleTap);
        // The taps follow each other without a wait, so the interval cannot pass between them
        // unless waitBetween asks for it.
        for (int i = 0; i < c.counts.size(); ++i) {
            taps.tap(c.counts[i]);
            if (i == 0) {
                EXPECT_TRUE(taps.pending());
                EXPECT_EQ(singles.count(), 0) << "a click waits for its interval";
                if (c.waitBetween)
                    ASSERT_TRUE(waitFor([&] { return singles.count() == 1; }, 5000));
            }
        }
        // Counts are read only once nothing is pending; the last single of a triple click arrives
        // only when its interval has passed.
        ASSERT_TRUE(waitFor([&] { return !taps.pending(); }, 5000));
        EXPECT_EQ(singles.count(), c.singles);
        EXPECT_EQ(doubles.count(), c.doubles);
    }
}

TEST(DesktopControls, WheelVolumeSeekFractionAndTimeText)
{
    // Only a vertical turn of the wheel steps the volume: a sideways turn and a
    // touchpad's end-of-scroll (no turn at all) leave it.
    struct WheelCase
    {
        const char *name;
        double volume;
        int angleDeltaY;
        double after;
    };
    // Only the sign of the turn counts, not its size: 8 moves the volume by the same 5 as 120. The
    // result is held within 0 to 100, so 3 goes down to 0 and 98 up to 100.
    for (const WheelCase &c : {WheelCase{"up", 50, 120, 55}, WheelCase{"down", 50, -120, 45},
                               WheelCase{"small touchpad step", 50, 8, 55}, WheelCase{"sideways", 50, 0, 50},
                               WheelCase{"down at the bottom", 3, -120, 0}, WheelCase{"up at the top", 98, 120, 100}})
        EXPECT_EQ(MaterialDesktopVideoControlsState::wheelVolume(c.volume, c.angleDeltaY), c.after) << c.name;

    // press takes the current volume and returns the new one. Muting at 35 returns 0 and remembers
    // 35, which the next press gives back. A third press at 0 has no mute to undo, so it goes to
    // full volume.
    MaterialDesktopVolumeButtonState mute;
    EXPECT_EQ(mute.press(35), 0);
    EXPECT_TRUE(mute.muted());
    EXPECT_EQ(mute.press(0), 35);
    EXPECT_FALSE(mute.muted());
    EXPECT_EQ(mute.press(0), 100) << "at 0 without muting";

    EXPECT_EQ(MaterialDesktopVideoControlsState::stepVolume(3, -5), 0);
    EXPECT_EQ(MaterialDesktopVideoControlsState::stepVolume(98, 5), 100);
    EXPECT_DOUBLE_EQ(MaterialDesktopVideoControlsState::fraction(100, 400), 0.25);
    EXPECT_DOUBLE_EQ(MaterialDesktopVideoControlsState::fraction(900, 400), 1.0);
    EXPECT_DOUBLE_EQ(MaterialDesktopVideoControlsState::fraction(-5, 400), 0.0);
    // A film whose length is not yet known has a duration of 0; the ratio must then be 0 and not
    // the result of a division by zero.
    EXPECT_DOUBLE_EQ(MaterialDesktopVideoControlsState::ratio(5, 0), 0.0);

    // The length of the film picks the format, so the text keeps its width during play: 61000 is
    // "01:01" in a film just under an hour but "00:01:01" in one just over. The last row is one
    // day, hour, minute and second: 86400000 + 3600000 + 60000 + 1000 = 90061000.
    struct { qint64 t, d; const char *text; } times[] = {
        {61000, 3599000, "01:01"},
        {3599000, 3599000, "59:59"},
        {61000, 3600001, "00:01:01"},
        {3661000, 7200000, "01:01:01"},
        {90061000, 100000000, "001:01:01:01"},
    };
    for (const auto &c : times)
        EXPECT_EQ(MaterialDesktopVideoControlsState::formatTime(c.t, c.d), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(MaterialDesktopVideoControlsState::positionText(5000, 600000), QStringLiteral("00:05 / 10:00"));
}

TEST(PlayerShortcutsTable, KeysModifiersAndNonLatinLayouts)
{
    using A = PlayerShortcuts::Action;
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // A key is matched with its exact modifiers, except that the keypad flag is ignored; Ctrl has
    // a meaning only with the brackets. When the layout gives a letter outside the table, the scan
    // code decides: 0x062A with scan 44 acts as J, while scan 38 belongs to no shortcut.
    struct { const char *name; int key; int mods; quint32 scan; A action; } cases[] = {
        {"media play", Qt::Key_MediaPlay, 0, 0, A::Play},
        {"media pause", Qt::Key_MediaPause, 0, 0, A::Pause},
        {"media toggle", Qt::Key_MediaTogglePlayPause, 0, 0, A::PlayOrPause},
        {"media next", Qt::Key_MediaNext, 0, 0, A::Next},
        {"media previous", Qt::Key_MediaPrevious, 0, 0, A::Previous},
        {"space", Qt::Key_Space, 0, 65, A::PlayOrPause},
        {"J", Qt::Key_J, 0, 44, A::SeekBack10},
        {"I", Qt::Key_I, 0, 31, A::SeekForward10},
        {"left", Qt::Key_Left, 0, 113, A::SeekBack7},
        {"right", Qt::Key_Right, 0, 114, A::SeekForward7},
        {"keypad right", Qt::Key_Right, Qt::KeypadModifier, 114, A::SeekForward7},
        {"up", Qt::Key_Up, 0, 111, A::VolumeUp},
        {"down", Qt::Key_Down, 0, 116, A::VolumeDown},
        {"escape", Qt::Key_Escape, 0, 9, A::LeaveFullScreen},
        {"[", Qt::Key_BracketLeft, 0, 34, A::EnglishDelayDown},
        {"]", Qt::Key_BracketRight, 0, 35, A::EnglishDelayUp},
        {"ctrl [", Qt::Key_BracketLeft, ctrl, 34, A::NativeDelayDown},
        {"ctrl ]", Qt::Key_BracketRight, ctrl, 35, A::NativeDelayUp},
        {"shift J", Qt::Key_J, shift, 44, A::None},
        {"alt space", Qt::Key_Space, alt, 65, A::None},
        {"ctrl shift [", Qt::Key_BracketLeft, ctrl | shift, 34, A::None},
        {"ctrl J", Qt::Key_J, ctrl, 44, A::None},
        // The Persian layout: the physical J, I, [ and ] keys give Persian letters.
        {"persian J", 0x062A, 0, 44, A::SeekBack10},
        {"persian I", 0x0647, 0, 31, A::SeekForward10},
        {"persian [", 0x062C, 0, 34, A::EnglishDelayDown},
        {"persian ctrl ]", 0x0686, ctrl, 35, A::NativeDelayUp},
        {"persian other letter", 0x0634, 0, 38, A::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlayerShortcuts::actionFor(c.key, c.mods, c.scan), c.action) << c.name;
}

TEST(PlayerShortcutsTable, DelayKeysOnlyWhenGivenAndEscapeOnlyInFullScreen)
{
    PlayerShortcuts keys;
    SignalCounter english(&keys, &PlayerShortcuts::englishSubtitleDelay);
    SignalCounter native(&keys, &PlayerShortcuts::nativeSubtitleDelay);
    SignalCounter leave(&keys, &PlayerShortcuts::leaveFullScreenRequested);
    QList<bool> nativeSteps;
    QObject::connect(&keys, &PlayerShortcuts::nativeSubtitleDelay, [&](bool up) { nativeSteps << up; });

    // The catalogue player gives no delay actions: the bracket keys do nothing.
    EXPECT_FALSE(keys.handleKey(Qt::Key_BracketLeft, 0, 34));
    EXPECT_FALSE(keys.handleKey(Qt::Key_BracketRight, Qt::ControlModifier, 35));
    // Each delay has its own switch, off at first. handleKey returns false for a key it does not
    // use, which leaves the key to others.
    keys.setProperty("englishDelayEnabled", true);
    keys.setProperty("nativeDelayEnabled", true);
    EXPECT_TRUE(keys.handleKey(Qt::Key_BracketLeft, Qt::ControlModifier, 34));
    // A held key keeps stepping: the repeat is handled like a first press, and the signal carries
    // true for up.
    EXPECT_TRUE(keys.handleKey(Qt::Key_BracketRight, Qt::ControlModifier, 35, /*autoRepeat=*/true));
    EXPECT_EQ(english.count(), 0) << "Ctrl+[ changes only the native delay";
    EXPECT_EQ(nativeSteps, (QList<bool>{false, true}));
    EXPECT_TRUE(keys.handleKey(Qt::Key_BracketRight, 0, 35));
    EXPECT_EQ(english.count(), 1);
    EXPECT_EQ(native.count(), 2);

    EXPECT_FALSE(keys.handleKey(Qt::Key_Escape, 0, 9)) << "left to the page outside full screen";
    keys.setFullScreen(true);
    EXPECT_TRUE(keys.handleKey(Qt::Key_Escape, 0, 9));
    EXPECT_EQ(leave.count(), 1);
}

TEST(PlayerShortcutsTable, DriveARealPlayer)
{
    const QString clip = videotest::testClip();
    ASSERT_FALSE(clip.isEmpty());
    MpvPlayer player;
    PlayerShortcuts keys;
    keys.setPlayer(&player);
    SignalCounter opened(&player, &MpvPlayer::opened);
    player.open(clip);
    // The duration is awaited too, because the seeks below are clamped to it.
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1 && player.duration() > 0; }));
    // Paused so that the position stands still for the exact comparisons below.
    player.pause();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));

    player.setVolume(98);
    // The volume is reported back later, so each key press waits until the player shows the value
    // it is to step from.
    ASSERT_TRUE(waitFor([&] { return player.volume() == 98; }));
    keys.handleKey(Qt::Key_Up, 0, 111);
    ASSERT_TRUE(waitFor([&] { return player.volume() == 100; }));
    player.setVolume(3);
    ASSERT_TRUE(waitFor([&] { return player.volume() == 3; }));
    keys.handleKey(Qt::Key_Down, 0, 116);
    ASSERT_TRUE(waitFor([&] { return player.volume() == 0; }));

    // 2000 less 7 seconds would be -5000, which must become 0. The position is read with no wait,
    // so it has to show the target of a seek at once.
    player.seekTo(2000);
    keys.handleKey(Qt::Key_Left, 0, 113);
    EXPECT_EQ(player.position(), 0) << "clamped, not counted from the end";
    keys.handleKey(0x0647, 0, 31, true); // I under a Persian layout, held down
    EXPECT_EQ(player.position(), 10000 <= player.duration() ? 10000 : player.duration());
    // The player was paused above, so play-or-pause has to start it.
    keys.handleKey(Qt::Key_Space, 0, 65);
    EXPECT_TRUE(waitFor([&] { return player.isPlaying(); }));
}

TEST(VideoConfigDialog, StepsByHalfSecondsWithoutBound)
{
    VideoConfigState config;
    QList<bool> steps;
    QObject::connect(&config, &VideoConfigState::delayChange, [&](bool up) { steps << up; });
    EXPECT_EQ(config.delayText(), QStringLiteral("0.0 s"));
    // Each step takes 500 ms off and emits false for down, so two steps from 0 show -1.0 s.
    config.decrease();
    config.decrease();
    EXPECT_EQ(config.delayText(), QStringLiteral("-1.0 s"));
    EXPECT_EQ(steps, (QList<bool>{false, false}));
    config.setDelay(1500);
    EXPECT_EQ(config.delayText(), QStringLiteral("1.5 s"));
    // The sign must survive when the whole seconds are 0: dividing -500 by 1000 as integers would
    // lose it.
    config.setDelay(-500);
    EXPECT_EQ(config.delayText(), QStringLiteral("-0.5 s"));
}

namespace {
// Stands in for the dialog on screen: it keeps each message as "title | text" so that the test can
// compare them in order.
class RecordingPresenter : public ArtDialogPresenter
{
public:
    void present(ArtDialogState *state) override
    {
        shown << state->title() + QStringLiteral(" | ") + state->text();
        // The presenter has to dispose of the state it is handed. The deletion is deferred, so the
        // state still exists when present returns to its caller.
        state->deleteLater();
    }
    QStringList shown;
};
} // namespace

TEST(SelectFile, DropsReportTheLastFileAndPanelChecksTypes)
{
    QTemporaryDir dir;
    QStringList paths;
    // The files are created empty, so the type checks below can pass only on the name. The space
    // in the last name has to survive the trip through a URL.
    for (const char *name : {"a.mp4", "b.srt", "c d.mkv"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        paths << f.fileName();
    }
    SelectFileDragDropState area;
    area.setProperty("allowedExtensions", QStringList{QStringLiteral("srt")});
    // Each letter becomes a pair of both cases, so the filter also finds FILE.SRT where matching
    // is case-sensitive.
    EXPECT_EQ(area.nameFilters(), QStringList{QStringLiteral("Files (*.[sS][rR][tT])")});
    QStringList reported;
    QObject::connect(&area, &SelectFileDragDropState::selected, [&](const QString &p) { reported << p; });
    area.setDragging(true);
    // Three files dropped together give one report, the last. It is an mkv although only srt is
    // allowed above, so the extension list does not hold back a drop; the checker's accept calls
    // judge the type.
    area.dropped({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2])});
    EXPECT_FALSE(area.dragging());
    EXPECT_EQ(reported, QStringList{paths[2]});
    EXPECT_EQ(area.selectedPath(), paths[2]);
    area.dialogCancelled();
    EXPECT_EQ(area.selectedPath(), paths[2]) << "a cancelled dialog keeps the path";
    area.fileChosen(QUrl::fromLocalFile(paths[1]));
    EXPECT_EQ(reported.last(), paths[1]);

    RecordingPresenter presenter;
    ArtSweetAlert::setPresenter(&presenter);
    EXPECT_TRUE(PlayerSelectFileChecker::acceptVideo(paths[2]));
    EXPECT_TRUE(PlayerSelectFileChecker::acceptSubtitle(paths[1]));
    EXPECT_TRUE(presenter.shown.isEmpty());
    // Each refusal shows one dialog, so the order of these three calls is the order of the
    // messages expected below. "notes" has no extension at all and is refused as well.
    EXPECT_FALSE(PlayerSelectFileChecker::acceptVideo(paths[1]));
    EXPECT_FALSE(PlayerSelectFileChecker::acceptSubtitle(paths[0]));
    EXPECT_FALSE(PlayerSelectFileChecker::acceptSubtitle(QStringLiteral("notes")));
    // The presenter is a local object, so it is unregistered before it goes out of scope; its
    // recorded messages can still be read afterwards.
    ArtSweetAlert::clearPresenter(&presenter);
    EXPECT_EQ(presenter.shown, (QStringList{QStringLiteral("Error! | Selected file is not video file"),
                                            QStringLiteral("Error! | Selected file is not subtitle file"),
                                            QStringLiteral("Error! | Selected file is not subtitle file")}));
    EXPECT_EQ(PlayerSelectFileChecker::mediaExtensions().size(), 14);
}

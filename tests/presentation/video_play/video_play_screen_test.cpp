#include "core/di/service_locator.h"
#include "app/di/view_model_factory_impl.h"
#include "core/navigation/app_link_source.h"
#include "core/util/dialog_helper.h"
#include "page/video_play/video_play_screen_state.h"
#include "page/video_play/wake_lock.h"
#include "presentation/video/video_test_support.h"
#include "widget/_base/frame_controller.h"
#include "widget/player/picture_taps.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

// The whole local-file player under Xvfb with real libmpv, on a clip made by ffmpeg.
namespace {

void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Share of bright pixels in a part of the frame: subtitle text is near white.
double brightShare(const QImage &image, const QRectF &area)
{
    const QRect r = area.toAlignedRect().intersected(image.rect());
    if (r.isEmpty())
        return 0;
    int bright = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200)
                ++bright;
    return double(bright) / (r.width() * r.height());
}

// Takes the dialogs the screen opens, so the test can answer them.
struct CapturedDialogs : ArtDialogPresenter
{
    QList<QPointer<ArtDialogState>> states;
    void present(ArtDialogState *state) override { states.append(state); }
    ~CapturedDialogs() override
    {
        ArtSweetAlert::clearPresenter(this);
        for (const auto &s : states)
            delete s.data();
    }
};

class VideoPlayScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The container as the screen sees it: the factory and the player's view model.
        auto &c = ServiceLocator::instance();
        c.reset();
        c.setEnvironment(QStringLiteral("test"));
        c.registerSingleton<ViewModelFactory>(std::make_shared<ViewModelFactoryImpl>(c));
        c.registerFactory<VideoPlayViewModel>([](ServiceLocator &) {
            return std::make_shared<VideoPlayViewModel>(VideoPlayData{}, nullptr, nullptr);
        });
        ArtSweetAlert::setPresenter(&dialogs);
        ASSERT_TRUE(dir.isValid());
        clip = dir.filePath("clip.mp4");
        ASSERT_TRUE(videotest::makeClip(clip, "testsrc")) << "ffmpeg failed";
        write(dir.filePath("en.srt"), "1\n00:00:00,500 --> 00:00:03,000\nHello world\n\n"
                                      "2\n00:00:03,000 --> 00:00:06,000\nSecond sentence\n\n"
                                      "3\n00:00:07,000 --> 00:00:09,500\nThird one\n");
        write(dir.filePath("fa.srt"), "1\n00:00:00,500 --> 00:00:03,000\nسلام دنیا\n\n"
                                      "2\n00:00:03,000 --> 00:00:06,000\nجمله دوم\n");
        write(dir.filePath("Screen.qml"), "import Vesk\nVideoPlayScreen {}\n");
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(960, 540);
        view.setSource(QUrl::fromLocalFile(dir.filePath("Screen.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        root = view.rootObject();
        ASSERT_TRUE(root);
        screen = qobject_cast<VideoPlayScreenState *>(root);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->playViewModel()) << "no view model from the factory";
    }
    void TearDown() override
    {
        AppWindowState::instance()->setFullScreen(false);
        ServiceLocator::instance().reset();
    }

    QPointF centreOf(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    void mouse(QEvent::Type type, QPointF p)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, view.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
        QCoreApplication::processEvents();
    }
    // The word box of the English line with this token index.
    QQuickItem *englishWord(QQuickItem *line, int index) const
    {
        QVariant item;
        QMetaObject::invokeMethod(line, "wordItem", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, index));
        return item.value<QQuickItem *>();
    }

    const VideoPlayData &record() const { return screen->playViewModel()->value(); }
    QString currentText() const { return record().currentSentence.text; }
    QString nativeText() const { return record().currentSentenceNative.text; }
    qint64 position() const { return screen->player() ? screen->player()->position() : -1; }

    QTemporaryDir dir;
    QString clip;
    QQuickView view;
    CapturedDialogs dialogs;
    QQuickItem *root = nullptr;
    VideoPlayScreenState *screen = nullptr;
};

TEST_F(VideoPlayScreenTest, studiesAClipSentenceBySentence)
{
    screen->openEnglishSubtitle(dir.filePath("en.srt"));
    screen->openNativeSubtitle(dir.filePath("fa.srt"));
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return record().videoInitialized(); }));
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Hello world"; })) << position();
    // The screen is kept awake while the film plays, and only then.
    ASSERT_TRUE(waitUntil([&] { return screen->isPlaying(); }));
    EXPECT_TRUE(screen->wakeLock()->isActive());
    screen->playerPause();
    ASSERT_TRUE(waitUntil([&] { return !screen->isPlaying(); }));
    EXPECT_FALSE(screen->wakeLock()->isActive());
    EXPECT_EQ(nativeText(), QString::fromUtf8("سلام دنیا"));

    // Both lines are drawn over the picture, with the learner's panel.
    auto *english = root->findChild<QQuickItem *>("englishLine");
    auto *native = root->findChild<QQuickItem *>("nativeLine");
    auto *video = root->findChild<QQuickItem *>("videoItem");
    ASSERT_TRUE(english && native && video);
    ASSERT_TRUE(waitUntil([&] { return video->property("framesRendered").toInt() > 0; }));
    auto *panel = root->findChild<QQuickItem *>("controlPanel");
    ASSERT_TRUE(panel);
    for (const char *name : {"forward", "backward", "nextSentence", "prevSentence", "repeat", "textToSpeech",
                             "config", "playSpeed", "displayMode", "speedUp", "speedDown"}) {
        auto *button = panel->findChild<QQuickItem *>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        // The icon's font is really there and holds the glyph (no empty box).
        auto *content = button->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QFont font = content->property("font").value<QFont>();
        const QString glyph = content->property("text").toString();
        EXPECT_EQ(QFontInfo(font).family(), font.family()) << name;
        ASSERT_FALSE(glyph.isEmpty()) << name;
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(glyph.toUcs4().first())) << name;
    }
    waitUntil([] { return false; }, 300);
    const QImage shot = view.grabWindow();
    shot.save(QDir(QStringLiteral(VESK_BINARY_DIR)).filePath("video_play_screen.png"));
    const QRectF englishRect = english->mapRectToScene(QRectF(0, 0, english->width(), english->height()));
    const QRectF nativeRect = native->mapRectToScene(QRectF(0, 0, native->width(), native->height()));
    const QRectF videoRect = video->mapRectToScene(QRectF(0, 0, video->width(), video->height()));
    EXPECT_TRUE(english->isVisible());
    EXPECT_TRUE(native->isVisible());
    EXPECT_GT(englishRect.width(), 100);
    EXPECT_GT(brightShare(shot, englishRect), 0.02);
    EXPECT_GT(brightShare(shot, nativeRect), 0.02);
    EXPECT_TRUE(videoRect.contains(englishRect.center()));
    EXPECT_TRUE(videoRect.contains(nativeRect.center()));
    EXPECT_LT(nativeRect.center().y(), englishRect.center().y());

    // A drag over the English line from the second word back to the first
    // hands both words over in sentence order.
    QStringList selected;
    int selections = 0;
    QObject::connect(screen, &VideoPlayScreenState::englishSelected, [&](const QString &, const QStringList &words) {
        selected = words;
        ++selections;
    });
    // The pointer over the picture shows the control bar, which lifts the
    // English line: the drag starts once the line has moved.
    auto *overlay = root->findChild<QQuickItem *>("overlay");
    ASSERT_TRUE(overlay);
    for (int i = 0; i < 20 && !overlay->property("controlsVisible").toBool(); ++i) {
        mouse(QEvent::MouseMove, QPointF(200 + i, 150));
        waitUntil([] { return false; }, 50);
    }
    ASSERT_TRUE(overlay->property("controlsVisible").toBool());
    waitUntil([] { return false; }, 200);
    ASSERT_TRUE(englishWord(english, 0) && englishWord(english, 1));
    // Each point is read just before its event, from the word boxes as they
    // are then: marking a word rebuilds them, and on a loaded machine the bar
    // may hide (3 s after the last hover) in the middle of the drag, dropping
    // the line with it.
    const auto word = [&](int index) {
        QQuickItem *item = englishWord(english, index);
        return item ? centreOf(item) : QPointF(-1, -1);
    };
    mouse(QEvent::MouseButtonPress, word(1));
    mouse(QEvent::MouseMove, (word(1) + word(0)) / 2);
    mouse(QEvent::MouseMove, word(0));
    mouse(QEvent::MouseButtonRelease, word(0));
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(selected, QStringList({"Hello", "world"}));
    EXPECT_EQ(screen->englishSelection(), "Hello world ");
    EXPECT_FALSE(screen->isPlaying()) << "selecting words does not touch playback here";

    // Next goes to the second sentence, previous back to the first.
    screen->playerNextSentence();
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Second sentence"; })) << position();
    EXPECT_GE(position(), 3000);
    EXPECT_LT(position(), 3600);
    EXPECT_EQ(nativeText(), QString::fromUtf8("جمله دوم"));
    waitUntil([] { return false; }, 300);
    view.grabWindow().save(QDir(QStringLiteral(VESK_BINARY_DIR)).filePath("video_play_screen_next.png"));
    screen->playerPrevSentence();
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Hello world"; })) << position();
    EXPECT_GE(position(), 500);
    EXPECT_LT(position(), 1100);

    // Repeat seeks to the sentence's start and plays.
    screen->playerSeekTo(2200);
    ASSERT_TRUE(waitUntil([&] { return position() >= 2100; }));
    screen->playerReplaySentence();
    ASSERT_TRUE(waitUntil([&] { return screen->isPlaying() && position() < 1500; })) << position();
    screen->playerPause();

    // Between two cues next goes to the one after the position.
    screen->playerSeekTo(6400);
    ASSERT_TRUE(waitUntil([&] { return currentText().isEmpty() && position() >= 6300; }));
    screen->playerNextSentence();
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Third one"; })) << position();

    // The English delay shifts the line at once, and a negative seek target stays at the start.
    screen->setEnglishSubtitleDelay(true);
    EXPECT_EQ(record().englishSubtitleDelay, 500);
    EXPECT_TRUE(currentText().isEmpty()) << "7000 + 500 ms delay: the third sentence starts later";
    EXPECT_EQ(screen->logMessage(), "English Subtitle Delay: 500");
    screen->playerSeekTo(-3000);
    ASSERT_TRUE(waitUntil([&] { return position() >= 0 && position() < 400; })) << position();

    // A subtitle that fails keeps the one shown and says so.
    screen->playerSeekTo(7600);
    ASSERT_TRUE(waitUntil([&] { return currentText() == "Third one"; })) << position();
    screen->openEnglishSubtitle(dir.filePath("missing.srt"));
    ASSERT_TRUE(waitUntil([&] { return screen->logMessage().contains("missing.srt"); }));
    EXPECT_EQ(currentText(), "Third one");
    EXPECT_EQ(record().englishPathValue(), dir.filePath("en.srt"));

    // Repeat with no current sentence and a negative delay starts the film
    // again; it never seeks from the end.
    screen->setEnglishSubtitleDelay(false);
    screen->setEnglishSubtitleDelay(false);
    EXPECT_EQ(record().englishSubtitleDelay, -500);
    screen->playerSeekTo(6300);
    ASSERT_TRUE(waitUntil([&] { return currentText().isEmpty() && position() >= 6200; })) << position();
    screen->playerReplaySentence();
    ASSERT_TRUE(waitUntil([&] { return screen->isPlaying() && position() >= 0 && position() < 1500; })) << position();
    screen->playerPause();
}

TEST_F(VideoPlayScreenTest, aFileFromAnotherLaunchOpensInTheRunningPlayer)
{
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return record().videoInitialized(); }));
    MpvPlayer *first = screen->player();

    const QString other = dir.filePath("other.mp4");
    ASSERT_TRUE(videotest::makeClip(other, "smptebars"));
    // What a second launch forwards through the single-instance socket.
    AppLinkSource::instance().deliver(other);
    EXPECT_NE(screen->player(), first);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded(); }));
    EXPECT_TRUE(record().videoPathValue().endsWith("other.mp4"));

    // A subtitle handed over asks for its role: "Translated" makes it the native one.
    write(dir.filePath("s.srt"), "1\n00:00:00,000 --> 00:00:09,000\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\n");
    AppLinkSource::instance().deliver(dir.filePath("s.srt"));
    ASSERT_EQ(dialogs.states.size(), 1);
    ArtDialogState *question = dialogs.states.first();
    EXPECT_EQ(question->text(), "Is the opened file an English subtitle or a Translated subtitle?");
    EXPECT_EQ(question->confirmText(), "English");
    EXPECT_EQ(question->denyText(), "Translated");
    EXPECT_EQ(question->cancelText(), "Don't use");
    question->deny();
    ASSERT_TRUE(waitUntil([&] { return record().hasSubtitleNative(); }));
    EXPECT_FALSE(record().hasSubtitle());
    EXPECT_TRUE(record().nativePathValue().endsWith("s.srt"));
    ASSERT_TRUE(waitUntil([&] { return nativeText() == QString::fromUtf8("سلام"); }));

    // "Don't use" changes nothing; anything else is refused with the error dialog.
    AppLinkSource::instance().deliver(dir.filePath("s.srt"));
    ASSERT_EQ(dialogs.states.size(), 2);
    const VideoPlayData before = record();
    dialogs.states.last()->cancel();
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(record(), before);
    AppLinkSource::instance().deliver(dir.filePath("notes.xyzzy"));
    ASSERT_EQ(dialogs.states.size(), 3);
    EXPECT_EQ(dialogs.states.last()->text(), "The file is not supported.");
    EXPECT_EQ(dialogs.states.last()->title(), "Error!");
}

// Subtitle files dropped one after the other on a slot of the selection panel.
struct PanelCase
{
    const char *name;
    bool english;
    QStringList files;      // dropped in this order
    QString shownFile;      // the file the slot names at the end; empty: the hint
    int cues;               // cues of the role's subtitle at the end; -1: none loaded
    QString message;        // the last message; empty: none
    friend void PrintTo(const PanelCase &c, std::ostream *os) { *os << c.name; }
};

class SubtitlePanel : public VideoPlayScreenTest, public ::testing::WithParamInterface<PanelCase>
{};

TEST_P(SubtitlePanel, namesOnlyAFileThatLoaded)
{
    const PanelCase &c = GetParam();
    write(dir.filePath("no_cues.srt"), "just some words\nand no timing at all\n");
    write(dir.filePath("bad_time.srt"), "1\n00:00:01,2,3 --> 00:00:02,000\nHello\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.srt"));
    screen->playViewModel()->setShowSelectFile(true);
    auto *panel = root->findChild<QQuickItem *>("selectPanel");
    ASSERT_TRUE(panel);
    auto *area = panel->findChild<QQuickItem *>(c.english ? "englishArea" : "nativeArea");
    ASSERT_TRUE(area);
    auto *areaState = area->property("state").value<QObject *>();
    auto *pathText = area->findChild<QQuickItem *>("pathText");
    auto *hint = area->findChild<QQuickItem *>("hint");
    ASSERT_TRUE(areaState && pathText && hint);

    int failures = 0;
    QObject::connect(screen, &VideoPlayScreenState::subtitleReadFailed, [&] { ++failures; });
    for (const QString &file : c.files) {
        const int failuresBefore = failures;
        auto slotPath = [&] { return c.english ? record().englishPathValue() : record().nativePathValue(); };
        const QString pathBefore = slotPath();
        const QString path = dir.filePath(file);
        // The way a dropped file reaches the slot.
        QMetaObject::invokeMethod(areaState, "dropped", Q_ARG(QList<QUrl>, {QUrl::fromLocalFile(path)}));
        if (!QFileInfo::exists(path)) {
            waitUntil([] { return false; }, 100); // a file that is not there is not even tried
            continue;
        }
        // The read is over when the slot names the new file or the failure is told;
        // other changes to the record come sooner and say nothing of it.
        ASSERT_TRUE(waitUntil([&] { return slotPath() != pathBefore || failures > failuresBefore; }))
            << file.toStdString();
    }
    QCoreApplication::processEvents();

    const std::optional<VeskSubtitle> &subtitle = c.english ? record().subtitle : record().subtitleNative;
    const QString path = c.english ? record().englishPathValue() : record().nativePathValue();
    if (c.cues < 0) {
        EXPECT_FALSE(subtitle.has_value());
        EXPECT_TRUE(path.isEmpty());
    } else {
        ASSERT_TRUE(subtitle.has_value());
        EXPECT_EQ(subtitle->sentences.size(), c.cues);
        EXPECT_EQ(QFileInfo(path).fileName(), c.shownFile);
    }
    if (c.shownFile.isEmpty()) {
        EXPECT_FALSE(pathText->isVisible());
        EXPECT_TRUE(hint->isVisible());
    } else {
        EXPECT_TRUE(pathText->isVisible());
        EXPECT_EQ(QFileInfo(pathText->property("text").toString()).fileName(), c.shownFile);
        EXPECT_FALSE(hint->isVisible());
    }
    EXPECT_EQ(screen->logMessage(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubtitlePanel,
    ::testing::Values(
        PanelCase{"good_file", true, {"en.srt"}, "en.srt", 3, ""},
        PanelCase{"good_then_missing", true, {"en.srt", "missing.srt"}, "en.srt", 3, ""},
        PanelCase{"good_then_no_cues", true, {"en.srt", "no_cues.srt"}, "en.srt", 3,
                  "English subtitle could not be read: no_cues.srt"},
        PanelCase{"native_good_then_bad_time", false, {"fa.srt", "bad_time.srt"}, "fa.srt", 2,
                  "Native subtitle could not be read: bad_time.srt"},
        PanelCase{"bad_first", true, {"no_cues.srt"}, "", -1, "English subtitle could not be read: no_cues.srt"},
        PanelCase{"native_bad_first", false, {"folder.srt"}, "", -1,
                  "Native subtitle could not be read: folder.srt"},
        PanelCase{"bad_then_good", true, {"bad_time.srt", "en.srt"}, "en.srt", 3,
                  "English subtitle could not be read: bad_time.srt"}),
    [](const ::testing::TestParamInfo<PanelCase> &info) { return std::string(info.param.name); });

} // namespace

// Files handed over while the program started: the film and then its subtitle
// both open. The film plays to its end while the subtitle's question is open,
// and stays loaded at its end once the question is answered.
TEST_F(VideoPlayScreenTest, aFilmAndItsSubtitleHandedOverAtStartBothOpen)
{
    // The fixture's own screen starts first and takes nothing.
    QCoreApplication::processEvents();
    AppLinkSource &links = AppLinkSource::instance();
    const QString short_clip = dir.filePath("short.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=2",
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", short_clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    links.setInitialLink(short_clip);
    links.setPendingFiles({dir.filePath("en.srt")});

    QQuickView second;
    second.engine()->addImportPath(QStringLiteral("qrc:/"));
    second.setResizeMode(QQuickView::SizeRootObjectToView);
    second.resize(960, 540);
    second.setSource(QUrl::fromLocalFile(dir.filePath("Screen.qml")));
    ASSERT_EQ(second.status(), QQuickView::Ready);
    second.show();
    auto *player = qobject_cast<VideoPlayScreenState *>(second.rootObject());
    ASSERT_TRUE(player);
    const auto data = [&] { return player->playViewModel()->value(); };
    ASSERT_TRUE(waitUntil([&] { return player->player() && player->player()->isLoaded(); }));
    EXPECT_TRUE(data().videoPathValue().endsWith("short.mp4"));
    EXPECT_TRUE(links.takePendingFiles().isEmpty()) << "the player took the pending files";
    ASSERT_TRUE(waitUntil([&] { return !dialogs.states.isEmpty(); })) << "the subtitle asks for its role";

    // The film ends under the open question.
    player->player()->play();
    ASSERT_TRUE(waitUntil([&] { return player->player()->isCompleted(); }, 30000));
    dialogs.states.first()->confirm();
    ASSERT_TRUE(waitUntil([&] { return data().hasSubtitle(); }));
    waitUntil([] { return false; }, 500);
    ASSERT_TRUE(player->player());
    EXPECT_TRUE(player->player()->isLoaded()) << "the film stays loaded at its end";
    EXPECT_TRUE(player->property("hasVideo").toBool()) << "the picture and the control bar stay";
    links.setInitialLink({});
}

// A click where a person clicks on a slot of the file panel (its icon, its
// frame, its hint) opens that slot's dialog and the panel stays under it; the
// film slot's dialog hands its choice to the player. Only a click beside the
// slots closes the panel, and the picture under it does not take that click.
TEST_F(VideoPlayScreenTest, aClickAnywhereOnASlotOpensItsDialogAndThePanelStays)
{
    screen->playViewModel()->setShowSelectFile(true);
    auto panel = [&] { return root->findChild<QQuickItem *>("selectPanel"); };
    ASSERT_TRUE(waitUntil([&] { return panel() != nullptr; }));
    for (const char *name : {"videoArea", "englishArea", "nativeArea"}) {
        QQuickItem *area = panel()->findChild<QQuickItem *>(name);
        ASSERT_TRUE(area) << name;
        // Guarded: a panel that closed would take its slot's dialog with it.
        QPointer<QObject> dialog = area->property("dialog").value<QObject *>();
        ASSERT_TRUE(dialog) << name;
        const struct
        {
            const char *where;
            QPointF at;
        } points[] = {{"icon", {area->width() / 2, 24}},
                      {"frame", {5, area->height() / 2}},
                      {"hint", {area->width() / 2, area->height() * 0.45}}};
        for (const auto &p : points) {
            SCOPED_TRACE(std::string(name) + " " + p.where);
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, area->mapToScene(p.at).toPoint());
            ASSERT_TRUE(waitUntil([&] { return dialog && dialog->property("visible").toBool(); }, 10000));
            QCoreApplication::processEvents();
            ASSERT_TRUE(panel() && panel()->isVisible() && dialog) << "the panel stays while its dialog is open";
            QMetaObject::invokeMethod(dialog, "reject");
            ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
        }
    }

    // The film chosen in the film slot's dialog opens.
    QQuickItem *filmSlot = panel()->findChild<QQuickItem *>("videoArea");
    QPointer<QObject> dialog = filmSlot->property("dialog").value<QObject *>();
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, filmSlot->mapToScene(QPointF(filmSlot->width() / 2, 24)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->property("visible").toBool(); }, 10000));
    ASSERT_TRUE(videotest::chooseInFileDialog(view, clip));
    ASSERT_TRUE(waitUntil([&] { return record().videoInitialized() && screen->isPlaying(); }, 30000));
    EXPECT_TRUE(panel()) << "the local player's panel stays after a choice";

    // Beside the slots, over the picture: the panel closes, the film plays on.
    PictureTaps *taps = root->findChild<PictureTaps *>();
    ASSERT_TRUE(taps);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 200));
    ASSERT_TRUE(waitUntil([&] { return panel() == nullptr; }));
    EXPECT_FALSE(taps->pending()) << "the picture under the panel did not take the click";
    EXPECT_TRUE(screen->isPlaying());
}

// At the film's end, where the player keeps its last frame, a click on the
// picture, Space and the control bar's play button each play it again from the
// start.
TEST_F(VideoPlayScreenTest, atTheEndAClickSpaceOrThePlayButtonPlaysAgainFromTheStart)
{
    const QString film = dir.filePath("short.mp4");
    ASSERT_TRUE(videotest::makeClip(film, "testsrc", 3));
    videotest::DrivenPointerOnly drivenPointer(&view);
    videotest::SentPointer pointer(&view);
    screen->initializeVideoPlayer(film);
    ASSERT_TRUE(waitUntil([&] { return record().videoInitialized() && screen->isPlaying(); }, 30000));
    auto *video = root->findChild<QQuickItem *>("videoItem");
    auto *overlay = root->findChild<QQuickItem *>("overlay");
    PictureTaps *taps = root->findChild<PictureTaps *>();
    ASSERT_TRUE(video && overlay && taps);
    const QPointF picture = video->mapToScene(QPointF(video->width() / 2, video->height() * 0.2));

    const auto space = [&] {
        // Keys reach only the active window.
        return waitUntil([&] {
            view.requestActivate();
            if (!view.isActive())
                return false;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 65, 0, 0, QStringLiteral(" "));
            QCoreApplication::sendEvent(&view, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, 65, 0, 0, QStringLiteral(" "));
            QCoreApplication::sendEvent(&view, &release);
            return true;
        }, 10000);
    };
    const struct
    {
        const char *name;
        std::function<bool()> give;
    } inputs[] = {
        {"a click on the picture", [&] {
             pointer.click(picture);
             return waitUntil([&] { return !taps->pending(); }, 5000);
         }},
        {"Space", space},
        {"the play button", [&] {
             // The bar shows under the moving pointer.
             pointer.move(picture);
             pointer.move(picture + QPointF(2, 0));
             QQuickItem *button = nullptr;
             if (!waitUntil([&] {
                     button = overlay->findChild<QQuickItem *>("playPauseButton");
                     return button && button->isVisible() && overlay->property("controlsVisible").toBool();
                 }, 5000))
                 return false;
             pointer.click(button->mapToScene(QPointF(button->width() / 2, button->height() / 2)));
             return true;
         }},
    };
    for (const auto &input : inputs) {
        SCOPED_TRACE(input.name);
        MpvPlayer *player = screen->player();
        ASSERT_TRUE(player);
        player->seekTo(player->duration() - 500);
        player->play();
        ASSERT_TRUE(waitUntil([&] { return player->isCompleted() && !screen->isPlaying(); }, 10000)) << position();

        ASSERT_TRUE(input.give());
        EXPECT_TRUE(waitUntil([&] { return screen->isPlaying() && !player->isCompleted() && position() < 1500; }, 10000))
            << "playing " << screen->isPlaying() << " at " << position();
    }
}

// A second film opens at the normal speed and the panel says so; a film that
// does not open says why and leaves the empty player, with no picture and no
// film's buttons.
TEST_F(VideoPlayScreenTest, aSecondFilmPlaysAtNormalSpeedAndOneThatFailsLeavesTheEmptyPlayer)
{
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded(); }));
    auto *panel = root->findChild<QQuickItem *>("controlPanel");
    auto *speedLabel = panel ? panel->findChild<QQuickItem *>("speedLabel") : nullptr;
    ASSERT_TRUE(speedLabel);
    screen->playerChangeSpeed(14);
    ASSERT_TRUE(waitUntil([&] { return std::abs(screen->player()->rate() - 1.4) < 0.01; }));
    EXPECT_EQ(speedLabel->property("text").toString(), "1.4 x");

    const QString other = dir.filePath("other.mp4");
    ASSERT_TRUE(videotest::makeClip(other, "smptebars"));
    screen->initializeVideoPlayer(other);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded(); }));
    EXPECT_EQ(screen->player()->rate(), 1.0);
    EXPECT_EQ(screen->playSpeed(), 10);
    EXPECT_EQ(speedLabel->property("text").toString(), "1.0 x");

    write(dir.filePath("broken.mp4"), QByteArray(4096, 'x'));
    screen->initializeVideoPlayer(dir.filePath("broken.mp4"));
    ASSERT_TRUE(waitUntil([&] { return !dialogs.states.isEmpty(); }, 30000)) << "the failure is told";
    EXPECT_TRUE(dialogs.states.last()->text().startsWith("The file could not be opened")) << dialogs.states.last()->text().toStdString();
    EXPECT_EQ(dialogs.states.last()->title(), "Error!");
    EXPECT_FALSE(record().videoInitialized());
    EXPECT_TRUE(record().videoPathValue().isEmpty()) << "no film is named";
    EXPECT_EQ(screen->player(), nullptr);
    auto *videoArea = root->findChild<QQuickItem *>("videoArea");
    ASSERT_TRUE(videoArea);
    EXPECT_FALSE(videoArea->isVisible()) << "no black picture is left standing";
    EXPECT_FALSE(panel->findChild<QQuickItem *>("forward")->isVisible()) << "no film's buttons";
    EXPECT_TRUE(root->findChild<QQuickItem *>("selectFileButton")->isVisible()) << "the panel can be opened again";

    // The empty player opens the next film as the first.
    screen->initializeVideoPlayer(clip);
    EXPECT_TRUE(waitUntil([&] { return record().videoInitialized() && videoArea->isVisible(); }));
}

// The English line draws nothing while no sentence is current: before the first
// cue, between two, and for a film without a subtitle. Only a sentence shows it.
TEST_F(VideoPlayScreenTest, theEnglishLineIsHiddenWhileNoSentenceIsCurrent)
{
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded(); }));
    screen->playerPause();
    QQuickItem *english = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (english = root->findChild<QQuickItem *>("englishLine")) != nullptr; }));
    EXPECT_FALSE(english->isVisible()) << "a film without a subtitle";

    screen->openEnglishSubtitle(dir.filePath("en.srt"));
    ASSERT_TRUE(waitUntil([&] { return record().hasSubtitle(); }));
    const struct
    {
        const char *name;
        qint64 at;
        QString text;
    } moments[] = {{"before the first cue", 200, ""},
                   {"in the first", 1000, "Hello world"},
                   {"between two cues", 6400, ""},
                   {"in the third", 8000, "Third one"}};
    for (const auto &m : moments) {
        SCOPED_TRACE(m.name);
        screen->playerSeekTo(m.at);
        ASSERT_TRUE(waitUntil([&] { return std::abs(position() - m.at) < 150 && currentText() == m.text; }))
            << position();
        EXPECT_EQ(english->isVisible(), !m.text.isEmpty());
    }
}

// A long native sentence in a narrow window wraps within the picture's width.
TEST_F(VideoPlayScreenTest, aLongNativeLineWrapsWithinThePicture)
{
    view.resize(480, 420);
    const QByteArray longLine = QString::fromUtf8("ما باید پیش از آنکه خورشید پشت تپه‌ها غروب کند و شب طولانی آغاز "
                                                  "شود در کنار رودخانه قدم بزنیم و با هم حرف بزنیم")
                                    .toUtf8();
    write(dir.filePath("long.fa.srt"), "1\n00:00:00,000 --> 00:00:09,000\n" + longLine + "\n\n");
    screen->openNativeSubtitle(dir.filePath("long.fa.srt"));
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return !nativeText().isEmpty(); }));
    screen->playerPause();
    auto *overlay = root->findChild<QQuickItem *>("overlay");
    QQuickItem *text = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return overlay && (text = root->findChild<QQuickItem *>("nativeText")) && text->isVisible() && text->width() > 0;
    }));
    const QRectF picture = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height()));
    const QRectF line = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    EXPECT_GE(line.left(), picture.left() - 0.5) << "left " << line.left() << " of " << picture.left();
    EXPECT_LE(line.right(), picture.right() + 0.5) << "right " << line.right() << " of " << picture.right();
    EXPECT_GT(line.height(), 60) << "the sentence wraps onto more lines";
}

// The link the application was started with is opened once, by the first
// player; a link of the application's own scheme is never taken for a file.
TEST_F(VideoPlayScreenTest, theStartArgumentIsOpenedOnceAndAnOwnLinkIsNoFile)
{
    AppLinkSource &links = AppLinkSource::instance();
    auto openScreen = [&](QQuickView &v) -> VideoPlayScreenState * {
        v.engine()->addImportPath(QStringLiteral("qrc:/"));
        v.setResizeMode(QQuickView::SizeRootObjectToView);
        v.resize(640, 400);
        v.setSource(QUrl::fromLocalFile(dir.filePath("Screen.qml")));
        v.show();
        auto *s = qobject_cast<VideoPlayScreenState *>(v.rootObject());
        // Its start runs after its first turn of the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return s;
    };

    links.setInitialLink(QStringLiteral("vesklink://code?ABC"));
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        QQuickView v;
        ASSERT_TRUE(openScreen(v));
        EXPECT_TRUE(dialogs.states.isEmpty()) << "the link was read as a file";
        EXPECT_TRUE(links.initialLink().isEmpty()) << "the argument is consumed";
    }

    links.setInitialLink(clip);
    QQuickView first;
    VideoPlayScreenState *player = openScreen(first);
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitUntil([&] { return player->player() && player->player()->isLoaded(); }));
    QQuickView second;
    VideoPlayScreenState *again = openScreen(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->player(), nullptr) << "the film given at the start opened a second time";
    EXPECT_TRUE(dialogs.states.isEmpty());
}

// Each film is drawn in its own ratio: a square film after a wide one takes the
// page's whole height, as it would have as the first film.
TEST_F(VideoPlayScreenTest, aSquareFilmAfterAWideOneTakesItsOwnRatio)
{
    view.resize(900, 680);
    ASSERT_TRUE(waitUntil([&] { return root->width() == 900 && root->height() == 680; }));
    auto *area = root->findChild<QQuickItem *>("videoArea");
    ASSERT_TRUE(area);
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] {
        return screen->player() && screen->player()->isLoaded() && std::abs(area->height() - 900 * 9.0 / 16) < 2;
    }, 30000)) << "the wide film is " << area->width() << " x " << area->height();

    const QString square = dir.filePath("square.mp4");
    ASSERT_TRUE(videotest::makeColourClip(square, QStringLiteral("0x3070C0"), QStringLiteral("480x480"), 5));
    screen->initializeVideoPlayer(square);
    EXPECT_TRUE(waitUntil([&] {
        return screen->player() && screen->player()->isLoaded() && area->height() == 680 && area->width() == 680;
    }, 30000)) << "the square film is drawn " << area->width() << " x " << area->height() << " at the ratio "
               << screen->displayVideoAspectRatio();
}

// The slots' file dialogs list a file whatever the case of its extension (a camera's
// MVI_0001.MOV, a Film.SRT), and only the files of their kind.
TEST_F(VideoPlayScreenTest, theSlotsDialogsListFilesWhateverTheCaseOfTheirExtension)
{
    const QString folder = dir.filePath("mixed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList subtitles{"lower.srt", "UPPER.SRT", "Film.Srt"};
    const QStringList films{"MOVIE.MP4", "MVI_0001.MOV", "clip.mp4", "Song.Mp3"};
    for (const QString &name : subtitles)
        write(QDir(folder).filePath(name), "1\n00:00:00,500 --> 00:00:03,000\nHello world\n");
    for (const QString &name : films)
        ASSERT_TRUE(QFile::copy(clip, QDir(folder).filePath(name)));
    write(QDir(folder).filePath("notes.txt"), "notes");

    screen->playViewModel()->setShowSelectFile(true);
    auto panel = [&] { return root->findChild<QQuickItem *>("selectPanel"); };
    ASSERT_TRUE(waitUntil([&] { return panel() != nullptr; }));
    const struct
    {
        const char *slot;
        QStringList listed;
        QStringList notListed;
    } cases[] = {
        {"englishArea", subtitles, films + QStringList{"notes.txt"}},
        {"nativeArea", subtitles, films + QStringList{"notes.txt"}},
        {"videoArea", films, subtitles + QStringList{"notes.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        QQuickItem *area = panel()->findChild<QQuickItem *>(c.slot);
        ASSERT_TRUE(area);
        QPointer<QObject> dialog = area->property("dialog").value<QObject *>();
        ASSERT_TRUE(dialog);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, area->mapToScene(QPointF(area->width() / 2, 24)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return dialog && dialog->property("visible").toBool(); }, 10000));
        for (const QString &name : c.listed)
            EXPECT_TRUE(waitUntil([&] {
                QQuickItem *row = videotest::fileDialogRow(view.contentItem(), QUrl::fromLocalFile(QDir(folder).filePath(name)));
                return row && row->isVisible();
            }, 10000)) << name.toStdString() << " is not listed";
        // A dialog may list the folder whole for a moment before its filter applies: the
        // listing is the filtered one once the other files' rows are gone.
        for (const QString &name : c.notListed)
            EXPECT_TRUE(waitUntil([&] {
                return videotest::fileDialogRow(view.contentItem(), QUrl::fromLocalFile(QDir(folder).filePath(name))) == nullptr;
            }, 10000)) << name.toStdString() << " is listed";
        QMetaObject::invokeMethod(dialog, "reject");
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }

    // A camera's film chosen there plays, and its slot names it.
    QQuickItem *filmSlot = panel()->findChild<QQuickItem *>("videoArea");
    QPointer<QObject> dialog = filmSlot->property("dialog").value<QObject *>();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, filmSlot->mapToScene(QPointF(filmSlot->width() / 2, 24)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->property("visible").toBool(); }, 10000));
    const QString camera = QDir(folder).filePath("MVI_0001.MOV");
    ASSERT_TRUE(videotest::chooseInFileDialog(view, camera));
    ASSERT_TRUE(waitUntil([&] { return record().videoInitialized() && screen->isPlaying(); }, 30000));
    QQuickItem *pathText = filmSlot->findChild<QQuickItem *>("pathText");
    ASSERT_TRUE(pathText);
    EXPECT_TRUE(waitUntil([&] { return pathText->property("text").toString() == camera; }))
        << pathText->property("text").toString().toStdString();
}

// The film's slot names the film by its plain path, however it came: chosen in the
// slot, or handed to the program (which opens it by its file address).
TEST_F(VideoPlayScreenTest, theFilmsSlotShowsItsPlainPath)
{
    screen->initializeVideoPlayer(clip);
    ASSERT_TRUE(waitUntil([&] { return record().videoInitialized(); }));
    const QString other = dir.filePath("a film.mp4");
    ASSERT_TRUE(QFile::copy(clip, other));
    AppLinkSource::instance().deliver(other);
    ASSERT_TRUE(waitUntil([&] { return screen->player() && screen->player()->isLoaded() && record().videoPathValue().endsWith("film.mp4"); }));

    screen->playViewModel()->setShowSelectFile(true);
    QQuickItem *filmSlot = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *panel = root->findChild<QQuickItem *>("selectPanel");
        return panel && (filmSlot = panel->findChild<QQuickItem *>("videoArea")) != nullptr;
    }));
    QQuickItem *pathText = filmSlot->findChild<QQuickItem *>("pathText");
    ASSERT_TRUE(pathText);
    EXPECT_TRUE(waitUntil([&] { return pathText->isVisible() && pathText->property("text").toString() == other; }))
        << pathText->property("text").toString().toStdString();
}

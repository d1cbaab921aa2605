/*
 * Checks how a video-play view model picks subtitles, steps between cues, keeps its state when a
 * load fails, and applies a stored voice. The fixture writes two small SRT files to a temporary
 * folder and loads both before each subtitle test, which then sets a position and reads the
 * resulting state. The voice test builds its own view model around a real speech engine and secure
 * store, and runs init() twice: once with a usable voice, once with a malformed one. Asynchronous
 * calls are waited for while events are pumped, since the tests run on the thread that owns the
 * event loop.
 */
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "page/video_play/video_play_view_model.h"
#include "widget/dictionary/text_to_speech_engine.h"

#include "support/speech_engine_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Pumps events instead of blocking, so continuations queued to this thread can still run. On
// timeout the test is marked failed and a default T comes back, so callers wrapping this in
// ASSERT_TRUE stop there. A stored exception is rethrown by result(). T must be a real value,
// which is why void futures are chained with then() to give a bool.
template<typename T>
T waitFor(QFuture<T> f, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!f.isFinished() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    EXPECT_TRUE(f.isFinished());
    return f.isFinished() ? f.result() : T();
}

// The file is flushed and closed when f goes out of scope, so the content is on disk before the
// caller gets the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// The first two cues touch at 2000 ms, while 3000 to 4000 ms is a gap; the tests rely on both.
const QByteArray kEnglish = "1\n00:00:01,000 --> 00:00:02,000\nFirst line\n\n"
                            "2\n00:00:02,000 --> 00:00:03,000\nSecond line\n\n"
                            "3\n00:00:04,000 --> 00:00:05,000\nThird line\n";
// The single cue starts with the second English one but ends earlier, at 2600 ms, so the two
// tracks can be told apart.
const QByteArray kNative = "1\n00:00:02,000 --> 00:00:02,600\nیک\n\n";

class VideoPlayViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        english = writeFile(dir, "en.srt", kEnglish);
        native = writeFile(dir, "fa.srt", kNative);
        ASSERT_TRUE(waitFor(vm.initEnglishSubtitleFromFile(english, false)));
        ASSERT_TRUE(waitFor(vm.initNativeSubtitleFromFile(native, false)));
    }
    QTemporaryDir dir;
    QString english, native;
    // Declared after dir, so it is destroyed before the folder is removed. The subtitle tests need
    // neither an engine nor a store, hence the null arguments.
    VideoPlayViewModel vm{VideoPlayData{}, nullptr, nullptr};
};

TEST_F(VideoPlayViewModelTest, eachSubtitleFollowsItsOwnDelay)
{
    struct Row { qint64 pos; int englishDelay; const char *english; const char *native; };
    // A positive delay shows English later: 2300 with 500 looks up 1800, inside the first cue,
    // while the native line still uses 2300. With -500, 3500 looks up 4000, the third cue's start.
    // Starts are inclusive and ends exclusive: 2000 gives the second line, 3000 gives nothing.
    for (const Row &r : {Row{2000, 0, "Second line", "یک"}, Row{3000, 0, "", ""},
                         Row{2300, 500, "First line", "یک"}, Row{3500, -500, "Third line", ""}}) {
        // The delay moves only in steps, up for true and down for false, and carries over between
        // rows. The loop ends only if the steps land exactly on the row's value.
        while (vm.value().englishSubtitleDelay != r.englishDelay)
            vm.changeEnglishSubtitleDelay(vm.value().englishSubtitleDelay < r.englishDelay);
        vm.refreshSubtitles(r.pos);
        EXPECT_EQ(vm.value().currentSentence.text, QString::fromUtf8(r.english)) << r.pos;
        EXPECT_EQ(vm.value().currentSentenceNative.text, QString::fromUtf8(r.native)) << r.pos;
    }
}

TEST_F(VideoPlayViewModelTest, refreshReportsOnlyChanges)
{
    int changes = 0;
    // Connected after SetUp has loaded the files, so those changes are not counted.
    QObject::connect(&vm, &VideoPlayViewModel::stateDataChanged, [&] { ++changes; });
    EXPECT_TRUE(vm.refreshSubtitles(1500));
    // 1500 and 1600 both lie in the first cue, before the native one begins, so the second call
    // has nothing new to report.
    EXPECT_FALSE(vm.refreshSubtitles(1600));
    EXPECT_EQ(changes, 1);
}

TEST_F(VideoPlayViewModelTest, stepsBetweenCuesUseThePosition)
{
    vm.refreshSubtitles(3500); // between the second and the third
    EXPECT_EQ(vm.getNextSentenceStartTime(), 4000);
    EXPECT_EQ(vm.getPrevSentenceStartTime(), 2000);
    vm.refreshSubtitles(4500); // the last
    // With no later cue, the next start stays at the last cue's own, 4000.
    EXPECT_EQ(vm.getNextSentenceStartTime(), 4000);
    EXPECT_EQ(vm.getPrevSentenceStartTime(), 2000);
}

TEST_F(VideoPlayViewModelTest, aFileThatFailsKeepsTheSubtitleAndItsPath)
{
    // A copy of the content, not of the pointer, so a subtitle altered in place would also be
    // noticed.
    const VeskSubtitle before = *vm.value().subtitle;
    EXPECT_FALSE(waitFor(vm.initEnglishSubtitleFromFile(dir.filePath("missing.srt"), false)));
    ASSERT_TRUE(vm.value().subtitle);
    EXPECT_EQ(*vm.value().subtitle, before);
    EXPECT_EQ(vm.value().englishPathValue(), english);
}

// The voice the learner chose is read from the real secure store (a private
// keyring) and selected in the real speech engine.
TEST(VideoPlayViewModelVoice, storedVoiceIsSelectedAndAMalformedOneChangesNothing)
{
    TextToSpeechEngine engine;
    // The engine reaches the speech daemon on its own thread.
    ASSERT_TRUE(waitFor(engine.whenReady().then([] { return true; }), kEngineReadyMs));
    QList<QVariantMap> english;
    for (const QVariantMap &v : engine.voices())
        if (v.value("locale").toString().startsWith(QLatin1String("en")))
            english.append(v);
    ASSERT_FALSE(english.isEmpty()) << "no English voice in the engine";
    const QVariantMap wanted = english.last();
    // Start from another voice, so the selection is seen.
    for (const QVariantMap &v : engine.voices())
        if (v.value("name") != wanted.value("name") && waitFor(engine.setVoice(v)))
            break;

    // A fresh UUID in the name keeps each run's entries apart from those of other runs.
    auto storage = std::make_shared<SecureStorageHelper>(std::make_shared<SecureCredentialStore>(
        QStringLiteral("vesk-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // Stored with the underscore form of the locale, as the settings screen may write it.
    const QString locale = wanted.value("locale").toString().replace('-', '_');
    ASSERT_TRUE(waitFor(setTTSVoice(*storage, TextToSpeechVoiceModel(locale, wanted.value("name").toString()))
                            .then([] { return true; })));

    VideoPlayViewModel vm(VideoPlayData{}, &engine, storage);
    QFuture<void> init = vm.init();
    QElapsedTimer t;
    t.start();
    while (!init.isFinished() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(init.isFinished());
    EXPECT_EQ(engine.currentVoice().value("name"), wanted.value("name"));

    // A stored text that is not a voice fails the start; the engine keeps its voice.
    const QVariantMap before = engine.currentVoice();
    ASSERT_TRUE(waitFor(storage->setTtsVoiceText(QStringLiteral("{\"locale\": 3}")).then([] { return true; })));
    QFuture<void> broken = vm.init();
    t.restart();
    while (!broken.isFinished() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(broken.isFinished());
    bool failed = false;
    try {
        // The future is already finished; this call is here to rethrow the exception it holds.
        broken.waitForFinished();
    } catch (...) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(engine.currentVoice(), before);
}

} // namespace

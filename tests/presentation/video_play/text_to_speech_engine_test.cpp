#include "widget/dictionary/text_to_speech_engine.h"
#include "widget/dictionary/tts_text_view_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPromise>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

// These run against the real speech-dispatcher the test environment starts
// (espeak-ng on a null sound device).
namespace {

bool waitFinished(const QFuture<void> &f, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!f.isFinished() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20), QThread::msleep(5);
    return f.isFinished();
}

QVariantMap englishVoice(TextToSpeechEngine &engine)
{
    for (const QVariantMap &v : engine.voices())
        if (v.value("locale").toString() == QLatin1String("en-us"))
            return v;
    return {};
}

TEST(TextToSpeechEngine, normalisesLocaleForms)
{
    EXPECT_EQ(TextToSpeechEngine::normaliseLocale("en_US"), "en-us");
    EXPECT_EQ(TextToSpeechEngine::normaliseLocale("en-US"), "en-us");
    EXPECT_EQ(TextToSpeechEngine::normaliseLocale(" fa_IR.UTF-8"), "fa-ir");
}

TEST(TextToSpeechEngine, choosesStoredVoiceByLocaleAndName)
{
    TextToSpeechEngine engine;
    const QVariantMap voice = englishVoice(engine);
    ASSERT_FALSE(voice.isEmpty()) << "no English voice in the engine";

    for (const QString &form : {QStringLiteral("en-US"), QStringLiteral("en_US")}) {
        QVariantMap stored{{"locale", form}, {"name", voice.value("name")}};
        auto chosen = engine.setVoice(stored);
        ASSERT_TRUE(chosen.isFinished());
        EXPECT_TRUE(chosen.result()) << form.toStdString();
        EXPECT_EQ(engine.currentVoice().value("name"), voice.value("name"));
        EXPECT_EQ(engine.currentVoice().value("locale"), "en-us");
    }

    const QVariantMap before = engine.currentVoice();
    EXPECT_FALSE(engine.setVoice({{"locale", "en-US"}, {"name", "no such voice"}}).result());
    EXPECT_FALSE(engine.setVoice({{"locale", "xx-YY"}, {"name", voice.value("name")}}).result());
    EXPECT_EQ(engine.currentVoice(), before);
}

TEST(TextToSpeechEngine, speakingReturnsToReady)
{
    TextToSpeechEngine engine;
    QList<bool> changes;
    QObject::connect(&engine, &TextToSpeechEngine::speakingChanged,
                     [&](bool speaking) { changes.append(speaking); });
    auto done = engine.speak(QStringLiteral("Hello there."));
    EXPECT_TRUE(engine.isSpeaking());
    ASSERT_TRUE(waitFinished(done, 15000));
    EXPECT_FALSE(engine.isSpeaking());
    EXPECT_EQ(changes, QList<bool>({true, false}));

    // Nothing to say finishes at once.
    EXPECT_TRUE(engine.speak(QStringLiteral("  ")).isFinished());
}

TEST(TextToSpeechEngine, stuckSpeakingTimesOut)
{
    TextToSpeechEngine engine;
    // A time-out far shorter than the text stands for a daemon that never
    // reports the end.
    engine.setSpeakTimeout(30, 0);
    const QString longText = QString("This sentence keeps going and going. ").repeated(10);
    auto done = engine.speak(longText);
    ASSERT_TRUE(waitFinished(done, 5000));
    EXPECT_FALSE(engine.isSpeaking());

    // The engine is usable again afterwards.
    engine.setSpeakTimeout(TextToSpeechEngine::kBaseSpeakTimeoutMs,
                           TextToSpeechEngine::kPerCharTimeoutMs);
    EXPECT_TRUE(waitFinished(engine.speak(QStringLiteral("Again.")), 15000));
}

TEST(TextToSpeechEngine, newTextEndsTheWaitOfThePrevious)
{
    TextToSpeechEngine engine;
    auto first = engine.speak(QString("A long sentence to be cut short. ").repeated(5));
    auto second = engine.speak(QStringLiteral("Short."));
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(waitFinished(second, 15000));
}

// A speakable text selects the learner's stored voice once it starts; a
// stored voice that cannot be read leaves the engine's voice as it was.
TEST(TtsTextViewModel, startsWithTheStoredVoice)
{
    TextToSpeechEngine engine;
    const QVariantMap voice = englishVoice(engine);
    ASSERT_FALSE(voice.isEmpty()) << "no English voice in the engine";
    struct Reset { ~Reset() { TtsTextViewModel::setStoredVoiceReader({}); } } reset;

    // Start from another voice, so that choosing the stored one shows.
    for (const QVariantMap &v : engine.voices())
        if (v.value("locale") != voice.value("locale") && engine.setVoice(v).result())
            break;
    const QVariantMap before = engine.currentVoice();
    ASSERT_NE(before.value("locale"), voice.value("locale")) << "only English voices in the engine";
    TtsTextViewModel::setStoredVoiceReader([] {
        QPromise<QVariantMap> p;
        p.start();
        p.setException(std::make_exception_ptr(std::runtime_error("keyring locked")));
        p.finish();
        return p.future();
    });
    {
        TtsTextViewModel model(&engine);
        EXPECT_FALSE(model.value().isLoading);
        QFuture<void> done = model.initAsync();
        ASSERT_TRUE(waitFinished(done, 5000));
        EXPECT_EQ(engine.currentVoice(), before);
    }

    TtsTextViewModel::setStoredVoiceReader([voice] {
        return QtFuture::makeReadyFuture(QVariantMap{{"locale", "en_US"}, {"name", voice.value("name")}});
    });
    TtsTextViewModel model(&engine);
    ASSERT_TRUE(waitFinished(model.initAsync(), 5000));
    EXPECT_EQ(engine.currentVoice().value("name"), voice.value("name"));
    EXPECT_EQ(engine.currentVoice().value("locale"), "en-us");
}

} // namespace

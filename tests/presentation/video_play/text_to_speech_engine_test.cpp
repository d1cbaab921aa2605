#include "widget/dictionary/text_to_speech_engine.h"
#include "widget/dictionary/tts_text_view_model.h"

#include "support/speech_engine_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPromise>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// A speech asked of the engine ends once the engine is ready and the text is said, or once the
// engine's own bound for the text has passed: the wait is for readiness, then for that bound,
// with room for a loaded machine.
bool waitSpoken(TextToSpeechEngine &engine, const QFuture<void> &spoken, const QString &text)
{
    if (!waitFinished(engine.whenReady(), kEngineReadyMs))
        return false;
    const int bound = TextToSpeechEngine::kBaseSpeakTimeoutMs + TextToSpeechEngine::kPerCharTimeoutMs * int(text.size());
    return waitFinished(spoken, 2 * bound);
}

template <class T>
T awaited(const QFuture<T> &f)
{
    // Answered on this thread's event loop: an answer that never comes is not waited for here.
    EXPECT_TRUE(waitFinished(QFuture<void>(f), kEngineReadyMs));
    return f.isFinished() && f.resultCount() > 0 ? f.result() : T();
}

QVariantMap englishVoice(TextToSpeechEngine &engine)
{
    EXPECT_TRUE(waitFinished(engine.whenReady(), kEngineReadyMs)) << "the engine did not reach the speech daemon";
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

TEST(TextToSpeechEngine, startingVoiceIsUsEnglishElseAnyEnglish)
{
    const struct
    {
        const char *name;
        QStringList locales;
        QStringList names;
        int expected;
    } cases[] = {
        {"usAfterOthers", {"fa-ir", "en-gb", "en-us", "en-us"}, {}, 2},
        {"underscoreForm", {"fa_IR", "en_US"}, {}, 1},
        {"otherEnglishWithoutUs", {"fa-ir", "de", "en-gb", "en"}, {}, 2},
        {"bareEnglish", {"fa", "en"}, {}, 1},
        {"noEnglish", {"fa-ir", "de-de", "eo", "enm"}, {}, -1},
        {"noVoices", {}, {}, -1},
        // Caribbean English filed under en-US ahead of the American voice.
        {"americanAmongUs",
         {"en-gb", "en-us", "en-us", "en-us"},
         {"English (Great Britain)", "English (Caribbean)", "English (America)", "English (America, New York City)"},
         2},
        {"unitedStatesByName", {"en-us", "en-us"}, {"Zira - English (Canada)", "Mark - English (United States)"}, 1},
        {"noAmericanName", {"en-gb", "en-us", "en-us"}, {"English (America)", "English (Caribbean)", "Ada"}, 1},
        {"wordNotPart", {"en-us", "en-us"}, {"Marcus", "Russell"}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextToSpeechEngine::startingVoiceOf(c.locales, c.names), c.expected) << c.name;
}

// The interface may be Persian (the application sets the default locale before the engine is
// made): the sentences are English, so with no stored voice the engine starts on an en-US voice;
// a voice chosen before the engine is ready (the stored one, at start-up) still wins.
TEST(TextToSpeechEngine, startsOnUsEnglishWhateverTheInterfaceLocale)
{
    const QLocale before;
    struct Restore { QLocale locale; ~Restore() { QLocale::setDefault(locale); } } restore{before};
    QList<QVariantMap> persianVoices;
    const struct
    {
        const char *name;
        const char *interfaceLocale;
        bool choosePersianFirst;
    } cases[] = {
        {"persianInterface", "fa_IR", false},
        {"britishInterface", "en_GB", false},
        {"storedPersianVoice", "fa_IR", true},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.interfaceLocale)));
        TextToSpeechEngine engine;
        const QVariantMap chosen = c.choosePersianFirst && !persianVoices.isEmpty() ? persianVoices.last() : QVariantMap();
        const QFuture<bool> selected = chosen.isEmpty() ? QtFuture::makeReadyFuture(false) : engine.setVoice(chosen);
        ASSERT_TRUE(waitFinished(engine.whenReady(), kEngineReadyMs)) << c.name;
        for (const QVariantMap &v : engine.voices("fa-IR"))
            persianVoices.append(v);
        if (engine.voices("en-US").isEmpty())
            GTEST_SKIP() << "the engine has no en-US voice";
        const QVariantMap inUse = awaited(engine.voiceInUse());
        EXPECT_EQ(engine.currentVoice(), inUse) << c.name;
        if (chosen.isEmpty()) {
            EXPECT_EQ(inUse.value("locale").toString(), "en-us") << c.name;
            EXPECT_TRUE(engine.voices("en-US").contains(inUse)) << c.name;
            // Among them, the American voice where the platform engine has one by that name.
            bool hasAmerican = false;
            for (const QVariantMap &v : engine.voices("en-US"))
                hasAmerican = hasAmerican || v.value("name").toString().contains(QLatin1String("America"));
            if (hasAmerican)
                EXPECT_TRUE(inUse.value("name").toString().contains(QLatin1String("America")))
                    << c.name << ": " << inUse.value("name").toString().toStdString();
        } else {
            EXPECT_TRUE(awaited(selected)) << c.name;
            EXPECT_EQ(inUse, chosen) << c.name;
        }
    }
    EXPECT_FALSE(persianVoices.isEmpty()) << "the engine has no Persian voice to start from";
}

// The platform engine is made on a thread of its own, and nothing the UI thread asks of it waits.
TEST(TextToSpeechEngine, isMadeOffTheUiThread)
{
    TextToSpeechEngine engine;
    EXPECT_EQ(engine.engineThread(), nullptr);
    EXPECT_FALSE(engine.isReady());
    // Asked before it is ready: answered once it is, in call order.
    const auto said = engine.speak(QStringLiteral("Ready."));
    ASSERT_TRUE(waitFinished(engine.whenReady(), kEngineReadyMs));
    ASSERT_NE(engine.engineThread(), nullptr);
    EXPECT_NE(engine.engineThread(), QThread::currentThread());
    EXPECT_NE(engine.engineThread(), QCoreApplication::instance()->thread());
    EXPECT_FALSE(engine.voices().isEmpty());
    EXPECT_FALSE(engine.currentVoice().isEmpty());
    EXPECT_EQ(awaited(engine.voiceInUse()), engine.currentVoice());
    EXPECT_TRUE(waitFinished(said, kEngineReadyMs));
}

TEST(TextToSpeechEngine, choosesStoredVoiceByLocaleAndName)
{
    TextToSpeechEngine engine;
    const QVariantMap voice = englishVoice(engine);
    ASSERT_FALSE(voice.isEmpty()) << "no English voice in the engine";

    for (const QString &form : {QStringLiteral("en-US"), QStringLiteral("en_US")}) {
        QVariantMap stored{{"locale", form}, {"name", voice.value("name")}};
        EXPECT_TRUE(awaited(engine.setVoice(stored))) << form.toStdString();
        EXPECT_EQ(engine.currentVoice().value("name"), voice.value("name"));
        EXPECT_EQ(engine.currentVoice().value("locale"), "en-us");
        EXPECT_EQ(awaited(engine.voiceInUse()), engine.currentVoice());
    }

    const QVariantMap before = engine.currentVoice();
    EXPECT_FALSE(awaited(engine.setVoice({{"locale", "en-US"}, {"name", "no such voice"}})));
    EXPECT_FALSE(awaited(engine.setVoice({{"locale", "xx-YY"}, {"name", voice.value("name")}})));
    EXPECT_EQ(engine.currentVoice(), before);
    EXPECT_EQ(awaited(engine.voiceInUse()), before);
}

TEST(TextToSpeechEngine, speakingReturnsToReady)
{
    TextToSpeechEngine engine;
    QList<bool> changes;
    QObject::connect(&engine, &TextToSpeechEngine::speakingChanged,
                     [&](bool speaking) { changes.append(speaking); });
    const QString text = QStringLiteral("Hello there.");
    auto done = engine.speak(text);
    EXPECT_TRUE(engine.isSpeaking());
    ASSERT_TRUE(waitSpoken(engine, done, text));
    EXPECT_FALSE(engine.isSpeaking());
    EXPECT_EQ(changes, QList<bool>({true, false}));

    // Nothing to say finishes at once.
    EXPECT_TRUE(engine.speak(QStringLiteral("  ")).isFinished());
}

TEST(TextToSpeechEngine, stuckSpeakingTimesOut)
{
    TextToSpeechEngine engine;
    ASSERT_TRUE(waitFinished(engine.whenReady(), kEngineReadyMs));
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
    const QString again = QStringLiteral("Again.");
    EXPECT_TRUE(waitSpoken(engine, engine.speak(again), again));
}

TEST(TextToSpeechEngine, newTextEndsTheWaitOfThePrevious)
{
    TextToSpeechEngine engine;
    auto first = engine.speak(QString("A long sentence to be cut short. ").repeated(5));
    const QString text = QStringLiteral("Short.");
    auto second = engine.speak(text);
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(waitSpoken(engine, second, text));
}

// Run in a process of its own: an engine whose thread a speech daemon holds (it takes the
// connection and never answers) goes, and the process ends. The thread is still in the platform
// engine, which works with the globals of Qt, of its plugin and of the daemon's client library:
// the process ends with its own status without tearing those down. The exit handler registered
// first stands for that teardown.
[[noreturn]] void endWithTheEngineHeldByTheDaemon()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("held.sock")));
    const int daemon = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    if (daemon < 0 || bind(daemon, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || listen(daemon, 4) != 0)
        std::_Exit(3);
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + path);
    std::atexit([] { _exit(9); });

    auto *engine = new TextToSpeechEngine;
    engine->start();
    // The engine's thread has reached the daemon (it waits in the backlog, never taken).
    pollfd pending{daemon, POLLIN, 0};
    if (poll(&pending, 1, kEngineReadyMs) != 1)
        std::_Exit(4);
    delete engine;
    std::exit(7);
}

TEST(TextToSpeechEngineDeathTest, aThreadHeldByTheDaemonEndsTheProcessAroundIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWithTheEngineHeldByTheDaemon(), testing::ExitedWithCode(7),
                "the engine's thread did not end");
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
        if (v.value("locale") != voice.value("locale") && awaited(engine.setVoice(v)))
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
        EXPECT_EQ(awaited(engine.voiceInUse()), before);
    }

    TtsTextViewModel::setStoredVoiceReader([voice] {
        return QtFuture::makeReadyFuture(QVariantMap{{"locale", "en_US"}, {"name", voice.value("name")}});
    });
    TtsTextViewModel model(&engine);
    ASSERT_TRUE(waitFinished(model.initAsync(), 5000));
    // The selection is asked of the engine's thread; what the engine reports comes after it.
    const QVariantMap inUse = awaited(engine.voiceInUse());
    EXPECT_EQ(inUse.value("name"), voice.value("name"));
    EXPECT_EQ(inUse.value("locale"), "en-us");
    EXPECT_EQ(engine.currentVoice().value("name"), voice.value("name"));
    EXPECT_EQ(engine.currentVoice().value("locale"), "en-us");
}

} // namespace

/*
 * Stores the remote configuration, the text-to-speech voice and the two language settings, then
 * reads them back through the free reader functions. The preferences tests work on one ini file in
 * a temporary folder and reopen the store between writing and reading, so a value must have
 * reached the disk. The secure store test has no fixture and builds its own store under a random
 * name. Asynchronous calls go through one waiting helper, so a failed future surfaces in the test
 * as an exception.
 */
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "data/shared_preference/shared_preferences_helper.h"
#include "core/util/json/json_error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Waits on the event loop (the secure store answers through it), then gives the result
// or rethrows the future's error.
template<typename T>
T awaitOn(QFuture<T> future)
{
    QDeadlineTimer deadline(30000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked before result(), which would block this thread without running the event loop the
    // answer may depend on.
    if (!future.isFinished())
        throw std::runtime_error("timed out waiting for a future");
    // QFuture<void> has no result() to return; waitForFinished() on a finished future still
    // rethrows its error.
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

struct PreferencesFixture : ::testing::Test
{
    // Declared before prefs, so it is destroyed after it: the store is gone when the folder is
    // deleted.
    QTemporaryDir dir;
    std::unique_ptr<SharedPreferencesHelper> prefs;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reopen();
    }
    // A new store on the same file, so reads come from disk.
    void reopen()
    {
        // Released first, because the assignment below builds the new helper before dropping the
        // old one, which would put two stores on one file.
        prefs.reset();
        prefs = std::make_unique<SharedPreferencesHelper>(awaitOn(PreferencesStore::open(dir.filePath("preferences.ini"))));
    }
};

} // namespace

TEST_F(PreferencesFixture, RemoteConfigurationOfANewInstallation)
{
    const RemoteConfigModel config = remoteConfg(*prefs);
    EXPECT_EQ(config.vc, 0);
    EXPECT_FALSE(config.fu);
    // Tests presence, not content: even an empty text would count as set here.
    EXPECT_FALSE(config.um || config.ms || config.uu);
}

TEST_F(PreferencesFixture, RemoteConfigurationIsStoredAndReadBack)
{
    const RemoteConfigModel full(42, true, QString("Please update"), RemoteConfigMessageModel("Hi", QString::fromUtf8("سلام"), QString("/m.png")),
                                 QString("https://example.com/app"));
    awaitOn(setRemoteConfog(*prefs, full));
    reopen();
    EXPECT_EQ(remoteConfg(*prefs).toJson(), full.toJson());
    EXPECT_EQ(prefs->store().getString("RC_MS"), full.ms->toString());

    // Without message and address: the empty text is written and read back for both.
    awaitOn(setRemoteConfog(*prefs, RemoteConfigModel(43, false)));
    reopen();
    const RemoteConfigModel bare = remoteConfg(*prefs);
    EXPECT_EQ(bare.vc, 43);
    EXPECT_EQ(bare.um, QString(""));
    EXPECT_EQ(bare.uu, QString(""));
    // The file still held the first configuration's message, so storing one without a message must
    // also stop the old one from being read.
    EXPECT_FALSE(bare.ms.has_value());
    EXPECT_FALSE(getRemoteConfigMessage(*prefs).has_value());
}

TEST_F(PreferencesFixture, MalformedServerMessageReadsAsNone)
{
    awaitOn(prefs->store().setString("RC_MS", "{\"t\": \"title only\"}"));
    EXPECT_FALSE(getRemoteConfigMessage(*prefs).has_value());
    awaitOn(prefs->store().setString("RC_MS", "not json"));
    EXPECT_FALSE(remoteConfg(*prefs).ms.has_value());
}

TEST(SecureSettings, VoiceAndLanguages)
{
    auto store = std::make_shared<SecureCredentialStore>(QStringLiteral("vesk-records-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    SecureStorageHelper storage(store);

    EXPECT_FALSE(awaitOn(ttsVoice(storage)).has_value());
    EXPECT_EQ(awaitOn(nativeLanguage(storage)), Languages::persian());
    EXPECT_EQ(awaitOn(learnLanguage(storage)), Languages::english());

    const TextToSpeechVoiceModel voice("en-US", "English (America)");
    awaitOn(setTTSVoice(storage, voice));
    EXPECT_EQ(awaitOn(storage.read("text_to_speech_voice")), voice.toString());
    EXPECT_EQ(awaitOn(ttsVoice(storage)), voice);

    // The reverse of the defaults, so a reader that ignored the stored codes would fail.
    awaitOn(storage.setNativeLanguage("en"));
    awaitOn(storage.setLearnLanguage("fa"));
    EXPECT_EQ(awaitOn(nativeLanguage(storage)), Languages::english());
    EXPECT_EQ(awaitOn(learnLanguage(storage)), Languages::persian());
    // A code no language has gives the default.
    awaitOn(storage.setNativeLanguage("xx"));
    EXPECT_EQ(awaitOn(nativeLanguage(storage)), Languages::persian());

    // A malformed voice reaches the caller as the decoding error.
    awaitOn(storage.write("text_to_speech_voice", QString("{\"name\": 1}")));
    EXPECT_THROW(awaitOn(ttsVoice(storage)), JsonDecodeError);

    // The checks above are EXPECT, so a failed one still reaches this cleanup.
    for (const char *key : {"text_to_speech_voice", "native_language", "learn_language"})
        awaitOn(storage.write(key, std::nullopt));
}

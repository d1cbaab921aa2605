/*
 * Converts between stored values and the models for remote config, the speech voice and the two
 * languages. Plain preferences are read straight from memory, while secure values arrive as
 * futures whose continuations decode them. The language readers replace a failed read with a
 * default, whereas ttsVoice() passes the failure on to its caller.
 */
#include "data/shared_preference/settings_record_readers.h"

#include "core/util/error_text.h"
#include "core/util/log.h"
#include "data/service/http/future_support.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/shared_preferences_helper.h"

namespace {

// Runs the writes one after the other: each starts when the one before has been written.
QFuture<void> inOrder(QList<std::function<QFuture<void>()>> writes)
{
    QFuture<void> chain = QtFuture::makeReadyFuture();
    // unwrap() makes the next step wait for the inner write to finish, not merely to start. A
    // failed write skips the ones after it, and its exception ends up in the returned future.
    for (auto &write : writes)
        chain = chain.then(QtFuture::Launch::Sync, [write] { return write(); }).unwrap();
    return chain;
}

} // namespace

std::optional<RemoteConfigMessageModel> getRemoteConfigMessage(const SharedPreferencesHelper &preferences)
{
    QString error;
    // A missing key is parsed as an empty text. An error is only logged; the caller still gets
    // whatever the parser returned.
    auto message = RemoteConfigMessageModel::fromStoredText(
        preferences.store().getString(SharedPreferencesHelper::kRcServerMessage).value_or(QString()), &error);
    if (!error.isEmpty())
        Log::e(error);
    return message;
}

RemoteConfigModel remoteConfg(const SharedPreferencesHelper &preferences)
{
    const PreferencesStore &store = preferences.store();
    const std::optional<qint64> vc = store.getInt(SharedPreferencesHelper::kRcVersionCode);
    // Without stored values the version code is 0 and the forced flag false, while the update
    // message stays empty-handed as an optional, so its absence remains visible.
    RemoteConfigModel config(vc ? int(*vc) : 0, store.getBool(SharedPreferencesHelper::kRcForcedUpdate).value_or(false),
                             store.getString(SharedPreferencesHelper::kRcUpdateMessage));
    config.ms = getRemoteConfigMessage(preferences);
    config.uu = store.getString(SharedPreferencesHelper::kRcUpdateUrl);
    return config;
}

QFuture<void> setRemoteConfog(SharedPreferencesHelper &preferences, const RemoteConfigModel &config)
{
    // The later writes start after this function has returned. The config is therefore copied into
    // locals, but the store is captured as a plain pointer, so the preferences must outlive the
    // returned future.
    PreferencesStore *store = &preferences.store();
    const int vc = config.vc;
    const bool fu = config.fu;
    const QString um = config.storedUpdateMessage();
    const QString ms = config.storedMessageText();
    const QString uu = config.storedUpdateAddress();
    // If the third write fails, the version code and the forced flag stay written and the last two
    // writes never start.
    return inOrder({
        [=] { return store->setInt(SharedPreferencesHelper::kRcVersionCode, vc); },
        [=] { return store->setBool(SharedPreferencesHelper::kRcForcedUpdate, fu); },
        [=] { return store->setString(SharedPreferencesHelper::kRcUpdateMessage, um); },
        [=] { return store->setString(SharedPreferencesHelper::kRcServerMessage, ms); },
        [=] { return store->setString(SharedPreferencesHelper::kRcUpdateUrl, uu); },
    });
}

QFuture<std::optional<TextToSpeechVoiceModel>> ttsVoice(SecureStorageHelper &storage)
{
    return storage.ttsVoiceText().then(QtFuture::Launch::Sync,
                                       [](const std::optional<QString> &text) -> std::optional<TextToSpeechVoiceModel> {
                                           // Nothing stored gives no voice, without asking the
                                           // parser.
                                           if (!text)
                                               return std::nullopt;
                                           return TextToSpeechVoiceModel::fromStoredText(*text);
                                       });
}

QFuture<void> setTTSVoice(SecureStorageHelper &storage, const TextToSpeechVoiceModel &voice)
{
    // ttsVoice() later gives this text to fromStoredText(), so the two formats must change
    // together.
    return storage.setTtsVoiceText(voice.toString());
}

namespace {
// A language the store cannot answer for is the default for now; nothing is
// written, so the stored choice comes back once the store answers again.
QFuture<Language> languageOr(SecureStorageHelper &storage, QFuture<std::optional<QString>> code,
                             Language (*languageFor)(const std::optional<QString> &))
{
    // Present, absent and failed reads all end in languageFor; a failure passes none, just as an
    // absent value does, so the choice of default stays in one place.
    return vesk_future::thenOrElse<Language>(
        code, &storage, [languageFor](const std::optional<QString> &stored) { return languageFor(stored); },
        [languageFor](const std::exception_ptr &error) {
            Log::e(QStringLiteral("The stored language could not be read: ") + errorText(error));
            return languageFor(std::nullopt);
        });
}
} // namespace

QFuture<Language> nativeLanguage(SecureStorageHelper &storage)
{
    return languageOr(storage, storage.nativeLanguageCode(), &Languages::nativeLanguageFor);
}

QFuture<Language> learnLanguage(SecureStorageHelper &storage)
{
    // Takes the same path as nativeLanguage() with its own mapping, so the two languages can have
    // different defaults.
    return languageOr(storage, storage.learnLanguageCode(), &Languages::learnLanguageFor);
}

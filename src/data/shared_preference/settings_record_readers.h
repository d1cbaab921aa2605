#pragma once

#include "core/models/language.h"
#include "core/models/remote_config_model.h"
#include "core/models/text_to_speech_voice_model.h"

#include <QFuture>

#include <optional>

class SecureStorageHelper;
class SharedPreferencesHelper;

// The settings that are records: the cached remote configuration in the preferences,
// and the voice and the two languages in the secure store. Built on the helpers' raw
// keys; the helpers must outlive the futures returned here (they are container singletons).

// Reads "RC_VC", "RC_FU", "RC_UM", the server message and "RC_UU".
RemoteConfigModel remoteConfg(const SharedPreferencesHelper &preferences);
// Writes "RC_VC", "RC_FU", "RC_UM", "RC_MS", "RC_UU" in this order, each awaited; none
// is written as the empty text.
QFuture<void> setRemoteConfog(SharedPreferencesHelper &preferences, const RemoteConfigModel &config);
// "RC_MS" decoded; absent, empty or malformed gives none (a malformed text is logged).
std::optional<RemoteConfigMessageModel> getRemoteConfigMessage(const SharedPreferencesHelper &preferences);

// "text_to_speech_voice": none when absent; a malformed text fails the future with the
// decoding error.
QFuture<std::optional<TextToSpeechVoiceModel>> ttsVoice(SecureStorageHelper &storage);
// Writes the voice's text form, its compact JSON.
QFuture<void> setTTSVoice(SecureStorageHelper &storage, const TextToSpeechVoiceModel &voice);
// The stored language, or the default (Persian native, English learning).
QFuture<Language> nativeLanguage(SecureStorageHelper &storage);
QFuture<Language> learnLanguage(SecureStorageHelper &storage);

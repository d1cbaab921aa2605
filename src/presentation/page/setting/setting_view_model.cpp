/*
 * Reads the stored settings into the screen's state, saves the learner's choices and checks a
 * movie-source server address. init() reads languages, voice and saved server one after another
 * and publishes them together. The setters write to storage first and change the state once the
 * write has succeeded, so the screen follows what is stored. The voice list lives outside the
 * state record, and the selected index is worked out from both. Server checks may overlap; a
 * number and a running count decide which one is shown and when the checking flag drops.
 */
#include "presentation/page/setting/setting_view_model.h"

#include "core/util/dialog_helper.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "core/util/error_text.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/http/future_support.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "presentation/resource/strings.h"
#include "presentation/widget/dictionary/text_to_speech_engine.h"

#include <QUrl>

SettingViewModel::SettingViewModel(std::shared_ptr<SecureStorageHelper> secureStorageHelper, TextToSpeechEngine *engine,
                                   std::shared_ptr<MakhzanRepository> makhzanRepository, QString defaultMakhzanAddress,
                                   SettingData initial)
    : ViewModel(std::move(initial))
    , _secureStorageHelper(std::move(secureStorageHelper))
    , _engine(engine)
    , _makhzanRepository(std::move(makhzanRepository))
    , _defaultMakhzanAddress(std::move(defaultMakhzanAddress))
{
    // voiceIndex() depends on the loaded list and on the voice in the state, so a change of either
    // has to announce it. Without one of these connections the selection would stay stale after
    // that change.
    connect(this, &SettingViewModel::voicesChanged, this, &SettingViewModel::voiceIndexChanged);
    connect(this, &ViewModelBase::stateDataChanged, this, &SettingViewModel::voiceIndexChanged);
}

// Copies the record, replaces the fields that are set and publishes the result once. An unset
// voice or server record means "keep", so neither can be cleared through an Update.
void SettingViewModel::_updateState(const Update &update)
{
    SettingData next = value();
    if (update.learningLanguage)
        next.learningLanguage = *update.learningLanguage;
    if (update.nativeLanguage)
        next.nativeLanguage = *update.nativeLanguage;
    if (update.ttsVoice)
        next.ttsVoice = update.ttsVoice;
    if (update.checkingMakhzan)
        next.checkingMakhzan = *update.checkingMakhzan;
    if (update.makhzanBaseInfo)
        next.makhzanBaseInfo = update.makhzanBaseInfo;
    setStateData(next);
}

void SettingViewModel::setAddress(const QString &address)
{
    // Setting the same text again emits nothing.
    if (address == _address)
        return;
    _address = address;
    emit addressChanged();
}

QFuture<Language> SettingViewModel::getSelectedLearningLanguage()
{
    return learnLanguage(*_secureStorageHelper);
}

QFuture<Language> SettingViewModel::getSelectedNativeLanguage()
{
    return nativeLanguage(*_secureStorageHelper);
}

QFuture<std::optional<TextToSpeechVoiceModel>> SettingViewModel::getSelectedTTSVoice()
{
    using Voice = std::optional<TextToSpeechVoiceModel>;
    // A voice that cannot be read is logged and treated as no stored voice. This keeps the failure
    // out of init(), where it would skip the remaining steps and leave the languages unpublished.
    return vesk_future::thenOrElse<Voice>(
        vesk_future::guarded<Voice>([&] { return ttsVoice(*_secureStorageHelper); }), this,
        [](const Voice &voice) { return voice; },
        [](const std::exception_ptr &error) -> Voice {
            Log::e(QStringLiteral("stored text-to-speech voice is not readable: ") + errorText(error));
            return std::nullopt;
        });
}

QFuture<void> SettingViewModel::init()
{
    // Each continuation receives just the result of the step before it, so the earlier answers are
    // collected here. The shared pointer keeps them alive until the last step.
    struct Read
    {
        Language learning, native;
        std::optional<TextToSpeechVoiceModel> voice;
    };
    auto read = std::make_shared<Read>();
    // Each step returns a future of its own, and unwrap() flattens the nesting so that the next
    // step waits for the inner answer.
    return getSelectedLearningLanguage()
        .then(this, [this, read](const Language &learning) {
            read->learning = learning;
            return getSelectedNativeLanguage();
        })
        .unwrap()
        .then(this, [this, read](const Language &native) {
            read->native = native;
            return getSelectedTTSVoice();
        })
        .unwrap()
        .then(this, [this, read](const std::optional<TextToSpeechVoiceModel> &voice) {
            read->voice = voice;
            return _makhzanRepository->getSavedMakhzan();
        })
        .unwrap()
        .then(this, [this, read](const std::optional<MakhzanBaseInfo> &saved) {
            // An empty saved address counts as none. The default then fills the address field
            // alone; the published record still carries what was saved.
            const bool hasAddress = saved && saved->serverAddress && !saved->serverAddress->isEmpty();
            setAddress(hasAddress ? *saved->serverAddress : _defaultMakhzanAddress);
            Log::i(QStringLiteral("makhzanBaseInfo : ") + (saved ? saved->toString() : QStringLiteral("null")));
            // The nullopt stands in the place of checkingMakhzan, so a check already running keeps
            // its flag.
            _updateState({read->learning, read->native, read->voice, std::nullopt, saved});
            // With no stored voice the field names the voice that speaks, once the engine knows it.
            if (!read->voice && _engine) {
                // init() does not wait for this part. The state is looked at again once the engine
                // is ready, because a voice may have been chosen meanwhile and must not be
                // overwritten. The engine's voice is published but not stored.
                _engine->whenReady().then(this, [this] {
                    const QVariantMap inUse = _engine->currentVoice();
                    if (!value().ttsVoice && !inUse.isEmpty())
                        _updateState({.ttsVoice = TextToSpeechVoiceModel::fromMap(inUse)});
                });
            }
        })
        .onFailed(this, [](const std::exception &error) {
            Log::e(QStringLiteral("settings could not be read: ") + QString::fromUtf8(error.what()));
        });
}

QFuture<void> SettingViewModel::setLearningLanguage(const std::optional<Language> &language)
{
    if (!language)
        return QtFuture::makeReadyFuture();
    // Copied because the continuation runs after the write, when the caller's reference may be
    // gone. If the write fails, the continuation is skipped and the old language stays in the
    // state.
    const Language chosen = *language;
    return _secureStorageHelper->setLearnLanguage(chosen.code).then(this, [this, chosen] {
        _updateState({.learningLanguage = chosen});
    });
}

QFuture<void> SettingViewModel::setNativeLanguage(const std::optional<Language> &language)
{
    if (!language)
        return QtFuture::makeReadyFuture();
    const Language chosen = *language;
    return _secureStorageHelper->setNativeLanguage(chosen.code).then(this, [this, chosen] {
        _updateState({.nativeLanguage = chosen});
    });
}

// Keeps the voices whose locale equals the wanted one after both pass through normaliseLocale, in
// the engine's order. An empty wanted locale matches nothing; otherwise voices without a locale
// would match it.
QList<TextToSpeechVoiceModel> SettingViewModel::voicesOfLocale(const QList<QVariantMap> &engineVoices,
                                                               const QString &locale)
{
    const QString wanted = TextToSpeechEngine::normaliseLocale(locale);
    QList<TextToSpeechVoiceModel> out;
    for (const QVariantMap &description : engineVoices) {
        const TextToSpeechVoiceModel voice = TextToSpeechVoiceModel::fromMap(description);
        if (!wanted.isEmpty() && TextToSpeechEngine::normaliseLocale(voice.locale) == wanted)
            out.append(voice);
    }
    return out;
}

QFuture<QList<TextToSpeechVoiceModel>> SettingViewModel::getTextToSpeechVoices()
{
    if (!_engine)
        return QtFuture::makeReadyFuture(QList<TextToSpeechVoiceModel>());
    return _engine->whenReady().then(this, [this] {
        // Read after the engine is ready, so a learning language changed during the wait is the
        // one that counts.
        const QString locale = value().learningLanguage.locale;
        return voicesOfLocale(_engine->voices(locale), locale);
    });
}

QFuture<void> SettingViewModel::setTTSVoice(const TextToSpeechVoiceModel &voice)
{
    // The leading :: selects the free function that writes to storage; the unqualified name would
    // find this member.
    return ::setTTSVoice(*_secureStorageHelper, voice)
        .then(this, [this, voice] {
            QFuture<bool> selected = _engine ? _engine->setVoice(voice.toMap()) : QtFuture::makeReadyFuture(false);
            // Published once stored, so the drop-down shows the new voice.
            _updateState({.ttsVoice = voice});
            // The engine's yes or no is dropped: the caller's future tells when the engine has
            // answered, not what it said.
            return selected.then([](bool) {});
        })
        .unwrap();
}

QFuture<void> SettingViewModel::testTextToSpeech()
{
    if (!_engine)
        return QtFuture::makeReadyFuture();
    return _engine->speak(kTestSentence);
}

// Returns the trimmed text itself, not a rewritten URL, or an empty string when it is refused. A
// bare host name without a scheme parses as a relative URL and is refused, as is any scheme other
// than http and https.
QString SettingViewModel::acceptedMakhzanAddress(const QString &text)
{
    const QString address = text.trimmed();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (address.isEmpty() || !url.isValid() || url.isRelative() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return {};
    return address;
}

QFuture<void> SettingViewModel::checkMakhzan(const QString &text)
{
    const QString address = acceptedMakhzanAddress(text);
    if (address.isEmpty()) {
        // Refused before any request: the movie-source client would read a
        // relative address against the API server.
        DialogHelper::showError(Strings::error_message_makhzan_address_invalid());
        return QtFuture::makeReadyFuture();
    }
    // The number tells the newest check from older ones, and the count tells whether any still
    // runs. With checks 1 and 2 open, the end of 1 shows nothing and lowers the count from 2 to 1,
    // so the flag stays up. The end of 2 shows its result and brings the count to 0, which clears
    // the flag.
    const quint64 check = ++_latestCheck;
    ++_checksRunning;
    _updateState({.checkingMakhzan = true});
    // Has to run exactly once on each way out of a check. A missed call would leave the count
    // above 0 and the checking flag set for good.
    auto ended = [this] {
        if (--_checksRunning == 0)
            _updateState({.checkingMakhzan = false});
    };
    return vesk_future::thenOrElse<void>(
        vesk_future::guarded<Result<MakhzanBaseInfo>>([&] { return _makhzanRepository->checkMakhzan(address); }), this,
              [this, check, ended](const Result<MakhzanBaseInfo> &result) {
                  // An earlier check that ends later shows nothing.
                  if (check != _latestCheck)
                      return ended();
                  if (result.isSuccess && result.value) {
                      _updateState({.makhzanBaseInfo = *result.value});
                      SnackBarHelper::showSuccessSnackbar(Strings::success_message_set_makhzan());
                  } else {
                      // A refusal without a message, or with an empty one, is shown as a network
                      // error.
                      const QString message = result.message.value_or(QString());
                      DialogHelper::showError(message.isEmpty() ? Strings::error_message_network_error() : message);
                  }
                  ended();
              },
        [this, check, ended](const std::exception_ptr &) {
            // Failures follow the same rule as answers: an outdated check stays silent but is
            // still counted as ended.
            if (check == _latestCheck)
                DialogHelper::showError(Strings::error_message_network_error());
            ended();
        });
}

// Offers each language as a map of code and name; the code is what chooseLearningLanguage takes
// back.
QVariantList SettingViewModel::learningLanguages() const
{
    QVariantList out;
    for (const Language &l : {Languages::english()})
        out.append(QVariantMap{{QStringLiteral("code"), l.code}, {QStringLiteral("name"), l.name}});
    return out;
}

QVariantList SettingViewModel::nativeLanguages() const
{
    QVariantList out;
    for (const Language &l : {Languages::persian()})
        out.append(QVariantMap{{QStringLiteral("code"), l.code}, {QStringLiteral("name"), l.name}});
    return out;
}

void SettingViewModel::chooseLearningLanguage(const QString &code)
{
    // The future is not kept, so this returns before the write ends, and the new language appears
    // through the state afterwards.
    setLearningLanguage(Languages::getByLanguageCode(code));
}

void SettingViewModel::chooseNativeLanguage(const QString &code)
{
    setNativeLanguage(Languages::getByLanguageCode(code));
}

void SettingViewModel::loadVoices()
{
    QFuture<QList<TextToSpeechVoiceModel>> listed = getTextToSpeechVoices();
    // The loading flag is raised only if the answer is still pending, so a list that is ready at
    // once causes no brief loading state. The previous voices stay in place until the new ones
    // arrive.
    if (!listed.isFinished()) {
        _voicesLoading = true;
        emit voicesChanged();
    }
    listed.then(this, [this](const QList<TextToSpeechVoiceModel> &voices) {
        _voices = voices;
        // The variant list is rebuilt in the same order as _voices, so an index into one is valid
        // for the other.
        _voicesVariant.clear();
        for (const auto &v : voices)
            _voicesVariant.append(v.toMap());
        _voicesLoading = false;
        // Emitted last, because voicesChanged also triggers voiceIndexChanged and listeners then
        // read the list filled above.
        emit voicesChanged();
    });
}

// Finds the voice in use by name and normalised locale, since the same name may occur under
// several locales. If the second listed voice matches, the result is 1; with no voice set, or one
// that is not in the loaded list, it is -1.
int SettingViewModel::voiceIndex() const
{
    const std::optional<TextToSpeechVoiceModel> &inUse = value().ttsVoice;
    if (!inUse)
        return -1;
    const QString locale = TextToSpeechEngine::normaliseLocale(inUse->locale);
    for (qsizetype i = 0; i < _voices.size(); ++i)
        if (_voices.at(i).name == inUse->name && TextToSpeechEngine::normaliseLocale(_voices.at(i).locale) == locale)
            return int(i);
    return -1;
}

void SettingViewModel::chooseVoice(int index)
{
    // A choice of nothing does nothing.
    if (index < 0 || index >= _voices.size())
        return;
    // The index counts into the currently loaded list, as voiceIndex() does. The selection moves
    // once the voice has been stored and published.
    setTTSVoice(_voices.at(index));
}

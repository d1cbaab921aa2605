#pragma once

#include "core/models/text_to_speech_voice_model.h"
#include "presentation/base/view_model.h"
#include "presentation/page/setting/setting_data.h"

#include <QFuture>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MakhzanRepository;
class SecureStorageHelper;
class TextToSpeechEngine;

// The settings: the two languages and the voice in the secure store, a test
// sentence spoken by the shared engine, and the movie-source server checked and
// kept under key 1 of its box.
class SettingViewModel : public ViewModel<SettingData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
    // The address field's text (its controller).
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    // The voices offered when the drop-down opens: [{locale, name}].
    Q_PROPERTY(QVariantList voices READ voices NOTIFY voicesChanged)
    // The voices were asked for and the engine has not listed them yet.
    Q_PROPERTY(bool voicesLoading READ voicesLoading NOTIFY voicesChanged)
    // The row of the voice in use among `voices`, -1 while it is not listed there.
    Q_PROPERTY(int voiceIndex READ voiceIndex NOTIFY voiceIndexChanged)
public:
    static inline const QString kTestSentence = QStringLiteral("This text is for text-to-speech engine testing.");

    SettingViewModel(std::shared_ptr<SecureStorageHelper> secureStorageHelper, TextToSpeechEngine *engine,
                     std::shared_ptr<MakhzanRepository> makhzanRepository, QString defaultMakhzanAddress,
                     SettingData initial = {});

    QFuture<void> init();
    QFuture<Language> getSelectedLearningLanguage();
    QFuture<Language> getSelectedNativeLanguage();
    // A stored voice that cannot be read counts as none (and is logged).
    QFuture<std::optional<TextToSpeechVoiceModel>> getSelectedTTSVoice();
    QFuture<void> setLearningLanguage(const std::optional<Language> &language);
    QFuture<void> setNativeLanguage(const std::optional<Language> &language);
    // Once the engine has listed its voices (it is made off the UI thread, early in the run).
    QFuture<QList<TextToSpeechVoiceModel>> getTextToSpeechVoices();
    // Stored, selected on the engine, then published.
    QFuture<void> setTTSVoice(const TextToSpeechVoiceModel &voice);
    QFuture<void> testTextToSpeech();
    QFuture<void> checkMakhzan(const QString &address);

    // The engine's voices of a locale, in the engine's order; "en-US" and
    // "en_US" are the same locale.
    static QList<TextToSpeechVoiceModel> voicesOfLocale(const QList<QVariantMap> &engineVoices, const QString &locale);
    // The trimmed address when it is an absolute http or https address with a host; empty otherwise.
    static QString acceptedMakhzanAddress(const QString &text);

    // The screen's calls.
    Q_INVOKABLE void start() { init(); }
    Q_INVOKABLE QVariantList learningLanguages() const;
    Q_INVOKABLE QVariantList nativeLanguages() const;
    Q_INVOKABLE void chooseLearningLanguage(const QString &code);
    Q_INVOKABLE void chooseNativeLanguage(const QString &code);
    Q_INVOKABLE void loadVoices();
    Q_INVOKABLE void chooseVoice(int index);
    Q_INVOKABLE void speakTest() { testTextToSpeech(); }
    Q_INVOKABLE void check(const QString &address) { checkMakhzan(address); }

    QString address() const { return _address; }
    void setAddress(const QString &address);
    QVariantList voices() const { return _voicesVariant; }
    bool voicesLoading() const { return _voicesLoading; }
    int voiceIndex() const;

signals:
    void addressChanged();
    void voicesChanged();
    void voiceIndexChanged();

private:
    struct Update
    {
        std::optional<Language> learningLanguage;
        std::optional<Language> nativeLanguage;
        std::optional<TextToSpeechVoiceModel> ttsVoice;
        std::optional<bool> checkingMakhzan;
        std::optional<MakhzanBaseInfo> makhzanBaseInfo;
    };
    void _updateState(const Update &update);

    std::shared_ptr<SecureStorageHelper> _secureStorageHelper;
    TextToSpeechEngine *_engine;
    std::shared_ptr<MakhzanRepository> _makhzanRepository;
    QString _defaultMakhzanAddress;
    QString _address;
    QList<TextToSpeechVoiceModel> _voices;
    QVariantList _voicesVariant;
    bool _voicesLoading = false;
    // Checks under way, and the number of the latest one: only it may show its outcome.
    int _checksRunning = 0;
    quint64 _latestCheck = 0;
};

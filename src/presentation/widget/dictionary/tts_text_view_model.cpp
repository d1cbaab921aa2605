/*
 * Gives one speakable text its link to the speech engine. A container-supplied reader, held once
 * for every instance, yields the stored voice; init() passes it to the engine, and speak() then
 * forwards text there. With no reader or engine, the futures returned are already finished.
 */
#include "widget/dictionary/tts_text_view_model.h"

#include "widget/dictionary/text_to_speech_engine.h"

#include <QDebug>

namespace {
std::function<QFuture<QVariantMap>()> &storedVoiceReader()
{
    static std::function<QFuture<QVariantMap>()> reader;
    return reader;
}
} // namespace

TtsTextViewModel::TtsTextViewModel(QObject *parent)
    : TtsTextViewModel(TextToSpeechEngine::shared(), parent)
{}

TtsTextViewModel::TtsTextViewModel(TextToSpeechEngine *engine, QObject *parent)
    : ViewModel(TtsTextData{}, parent)
    , _engine(engine)
{}

void TtsTextViewModel::setStoredVoiceReader(std::function<QFuture<QVariantMap>()> reader)
{
    storedVoiceReader() = std::move(reader);
}

void TtsTextViewModel::init()
{
    initAsync();
}

QFuture<void> TtsTextViewModel::initAsync()
{
    const auto &reader = storedVoiceReader();
    if (!reader || !_engine)
        return QtFuture::makeReadyFuture();
    // Each branch yields a QFuture<void>, so unwrap() can flatten the nested future; onFailed()
    // then covers both the reader and the voice selection. Passing this as context drops the
    // continuation if the view model dies first.
    return reader()
        .then(this,
              [this](const QVariantMap &voice) {
                  if (voice.isEmpty() || !_engine)
                      return QtFuture::makeReadyFuture();
                  return _engine->setVoice(voice).then([](bool) {});
              })
        .unwrap()
        .onFailed(this, [] { qDebug() << "text to speech: stored voice could not be read"; });
}

void TtsTextViewModel::textToSpeech(const QString &text)
{
    speak(text);
}

QFuture<void> TtsTextViewModel::speak(const QString &text)
{
    if (!_engine)
        return QtFuture::makeReadyFuture();
    return _engine->speak(text);
}

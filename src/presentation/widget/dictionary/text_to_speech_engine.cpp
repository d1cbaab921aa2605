#include "widget/dictionary/text_to_speech_engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

namespace {

QVariantMap voiceMap(const QVoice &voice)
{
    return {{QStringLiteral("locale"), TextToSpeechEngine::normaliseLocale(voice.locale().name())},
            {QStringLiteral("name"), voice.name()}};
}

template<typename T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

} // namespace

TextToSpeechEngine::TextToSpeechEngine(QObject *parent)
    : QObject(parent)
    , _tts(new QTextToSpeech(this))
    , _timeout(new QTimer(this))
{
    _timeout->setSingleShot(true);
    connect(_timeout, &QTimer::timeout, this, [this] {
        qDebug() << "text to speech: speaking timed out";
        _tts->stop();
        _finishSpeaking();
    });
    connect(_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Speaking) {
            _sawSpeaking = true;
            return;
        }
        if (state == QTextToSpeech::Paused)
            return;
        // Ready or Error ends the current text.
        if (_speaking && (_sawSpeaking || state == QTextToSpeech::Error))
            _finishSpeaking();
    });
}

TextToSpeechEngine *TextToSpeechEngine::shared()
{
    static QPointer<TextToSpeechEngine> engine;
    if (!engine)
        engine = new TextToSpeechEngine(QCoreApplication::instance());
    return engine;
}

TextToSpeechEngine::~TextToSpeechEngine()
{
    for (const auto &p : std::as_const(_waiting))
        p->finish();
}

QString TextToSpeechEngine::normaliseLocale(const QString &locale)
{
    QString out = locale.trimmed();
    out.replace(QLatin1Char('_'), QLatin1Char('-'));
    const int dot = out.indexOf(QLatin1Char('.')); // en_US.UTF-8
    if (dot >= 0)
        out.truncate(dot);
    return out.toLower();
}

QList<QVariantMap> TextToSpeechEngine::voices() const
{
    QList<QVariantMap> out;
    // Voices are listed per locale by the engine.
    const QLocale current = _tts->locale();
    for (const QLocale &locale : _tts->availableLocales()) {
        _tts->setLocale(locale);
        for (const QVoice &voice : _tts->availableVoices())
            out.append(voiceMap(voice));
    }
    _tts->setLocale(current);
    return out;
}

QVariantMap TextToSpeechEngine::currentVoice() const
{
    return voiceMap(_tts->voice());
}

QFuture<bool> TextToSpeechEngine::setVoice(const QVariantMap &voice)
{
    const QString wantLocale = normaliseLocale(voice.value(QStringLiteral("locale")).toString());
    const QString wantName = voice.value(QStringLiteral("name")).toString();
    const QLocale before = _tts->locale();
    for (const QLocale &locale : _tts->availableLocales()) {
        if (normaliseLocale(locale.name()) != wantLocale)
            continue;
        _tts->setLocale(locale);
        for (const QVoice &candidate : _tts->availableVoices()) {
            if (candidate.name() == wantName) {
                _tts->setVoice(candidate);
                return readyFuture(true);
            }
        }
    }
    _tts->setLocale(before);
    qDebug() << "text to speech: no voice" << wantLocale << wantName;
    return readyFuture(false);
}

bool TextToSpeechEngine::isSpeaking() const
{
    return _speaking;
}

void TextToSpeechEngine::setSpeakTimeout(int baseMs, int perCharMs)
{
    _baseTimeoutMs = baseMs;
    _perCharTimeoutMs = perCharMs;
}

QFuture<void> TextToSpeechEngine::speak(const QString &text)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    if (text.trimmed().isEmpty()) {
        promise->finish();
        return future;
    }
    if (_speaking) {
        _tts->stop();
        _finishSpeaking();
    }
    _waiting.append(promise);
    _speaking = true;
    _sawSpeaking = _tts->state() == QTextToSpeech::Speaking;
    emit speakingChanged(true);
    _timeout->start(_baseTimeoutMs + _perCharTimeoutMs * int(text.size()));
    _tts->say(text);
    if (_tts->state() == QTextToSpeech::Error)
        _finishSpeaking();
    return future;
}

void TextToSpeechEngine::_finishSpeaking()
{
    _timeout->stop();
    const auto waiting = std::exchange(_waiting, {});
    const bool was = _speaking;
    _speaking = false;
    _sawSpeaking = false;
    for (const auto &p : waiting)
        p->finish();
    if (was)
        emit speakingChanged(false);
}

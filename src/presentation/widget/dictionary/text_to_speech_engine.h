#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QVariantMap>

#include <memory>

class QTextToSpeech;
class QTimer;

// The one speech engine of the application: the players, the entry views and the
// settings screen all speak through it, so a chosen voice holds everywhere.
class TextToSpeechEngine : public QObject
{
    Q_OBJECT
public:
    // A "Speaking" that never ends (a daemon with no sound device) is given up
    // after this long plus a share per character.
    static constexpr int kBaseSpeakTimeoutMs = 8000;
    static constexpr int kPerCharTimeoutMs = 120;

    explicit TextToSpeechEngine(QObject *parent = nullptr);
    ~TextToSpeechEngine() override;

    // The engine's voices as {"locale", "name"} maps, locales written "en-US".
    QList<QVariantMap> voices() const;

    // Selects the voice whose locale (en-US and en_US alike) and name match the
    // map form {"locale", "name"}; false when the engine has no such voice.
    QFuture<bool> setVoice(const QVariantMap &voice);

    // Speaks the text with the current settings; the future finishes when the
    // engine is ready again (or gave up). Speaking anew stops the previous text.
    QFuture<void> speak(const QString &text);

    QVariantMap currentVoice() const;
    bool isSpeaking() const;
    void setSpeakTimeout(int baseMs, int perCharMs);

    static QString normaliseLocale(const QString &locale);

    // The application's engine, made on first use and living with the application.
    static TextToSpeechEngine *shared();

signals:
    void speakingChanged(bool speaking);

private:
    void _finishSpeaking();

    QTextToSpeech *_tts = nullptr;
    QTimer *_timeout = nullptr;
    QList<std::shared_ptr<QPromise<void>>> _waiting;
    bool _speaking = false;
    bool _sawSpeaking = false;
    int _baseTimeoutMs = kBaseSpeakTimeoutMs;
    int _perCharTimeoutMs = kPerCharTimeoutMs;
};

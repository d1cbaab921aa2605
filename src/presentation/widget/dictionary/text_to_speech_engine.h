#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QThread;
class QTimer;
class SpeechWorker;

// The one speech engine of the application: the players, the entry views and the
// settings screen all speak through it, so a chosen voice holds everywhere.
//
// The platform engine is made, and its voices listed, on a thread of its own: reaching the speech
// daemon (spawning it when it is not running) and listing its voices takes seconds, and the window
// must not wait for it. Every call returns at once; what it asks of the platform engine runs
// there in call order, so a text spoken before the engine is ready is spoken once it is. Every
// future it returns finishes on the thread the engine object lives on (the UI thread), so waiting
// for one there takes the event loop.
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

    // Starts making the platform engine on its thread; once. Every call below starts it too.
    void start();
    // Whether the platform engine is made and its voices are known.
    bool isReady() const;
    // Finishes once the engine is ready; starts it.
    QFuture<void> whenReady();
    // The thread the platform engine was made on and runs on; none until it is ready.
    QThread *engineThread() const;

    // The engine's voices as {"locale", "name"} maps, locales written "en-us"; those of `locale`
    // only when one is given (en-US and en_US alike); empty until ready. They were listed once,
    // when the engine was made: listing changes nothing on the engine.
    QList<QVariantMap> voices(const QString &locale = {}) const;
    // The voice in use, as the engine last reported it; empty until ready.
    QVariantMap currentVoice() const;
    // Asks the platform engine itself which voice it is on.
    QFuture<QVariantMap> voiceInUse();

    // Selects the voice whose locale (en-US and en_US alike) and name match the
    // map form {"locale", "name"}; false when the engine has no such voice.
    QFuture<bool> setVoice(const QVariantMap &voice);

    // Speaks the text with the current settings; the future finishes when the
    // engine is ready again (or gave up). Speaking anew stops the previous text.
    QFuture<void> speak(const QString &text);

    bool isSpeaking() const;
    void setSpeakTimeout(int baseMs, int perCharMs);

    static QString normaliseLocale(const QString &locale);
    // Of the engine's voices (their locales, in the engine's order), the one it starts on when no
    // voice is stored: the first en-US voice named for America, else the first en-US voice, else the
    // first English one; -1 when none is English. `names` are the voices' names, in the same order.
    static int startingVoiceOf(const QStringList &locales, const QStringList &names = {});

    // The application's engine, made on first use and living with the application. Making it
    // is cheap: the platform engine is made when it is started.
    static TextToSpeechEngine *shared();

    struct Shared;

signals:
    void speakingChanged(bool speaking);
    // The engine became ready: its voices and the voice in use are known.
    void readyChanged();
    void currentVoiceChanged();

private:
    friend class SpeechWorker;
    // Runs `task` on the engine's thread, after everything asked before it.
    void _onEngine(std::function<void(SpeechWorker &)> task);
    void _finishSpeaking();
    void _spoken(quint64 serial);

    std::shared_ptr<Shared> _shared;
    QThread *_thread = nullptr;
    SpeechWorker *_worker = nullptr;
    QTimer *_timeout = nullptr;
    QList<std::shared_ptr<QPromise<void>>> _waiting;
    quint64 _serial = 0;
    bool _speaking = false;
    int _baseTimeoutMs = kBaseSpeakTimeoutMs;
    int _perCharTimeoutMs = kPerCharTimeoutMs;
};

#include "widget/dictionary/text_to_speech_engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

QVariantMap voiceMap(const QVoice &voice)
{
    return {{QStringLiteral("locale"), TextToSpeechEngine::normaliseLocale(voice.locale().name())},
            {QStringLiteral("name"), voice.name()}};
}

// How long the end of the program waits for the engine's thread (a daemon that hangs may keep it).
constexpr unsigned long kStopWaitMs = 3000;
#if defined(Q_OS_LINUX)
// The engine thread's nice value: a tenth of a core's share beside the window's threads.
constexpr int kEngineNice = 10;
#endif

// An engine thread still busy when its engine went (held by a daemon that does not answer), with
// its worker. The end of the process tears down the globals of Qt, of the platform engine's plugin
// and of the daemon's client library, which that thread (and the client library's own thread,
// bound to the connection the worker holds) still use: so the process ends around a thread still
// running, without that teardown, and one that ended meanwhile goes with its worker first.
struct LeftRunning
{
    QThread *thread;
    QPointer<QObject> worker;
};

std::vector<LeftRunning> &leftRunning()
{
    static auto *list = new std::vector<LeftRunning>;
    return *list;
}

#if defined(Q_OS_LINUX)
// Registered once the engine has gone, so it runs before every exit handler registered earlier
// (those of the libraries' globals among them); it is told the exit status.
void endAroundLeftThreads(int status, void *)
{
    for (LeftRunning &left : leftRunning()) {
        if (!left.thread->isFinished()) {
            qWarning() << "text to speech: the process ends around the engine's thread";
            // Only the program's own streams: the daemon's client library reads its connection
            // through a stream of its own, whose lock its thread holds while it waits.
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(status);
        }
        left.thread->wait();
        delete left.worker.data();
        delete left.thread;
    }
    leftRunning().clear();
}
#endif

} // namespace

// What the engine's thread tells the UI side, read there at any time.
struct TextToSpeechEngine::Shared
{
    mutable std::mutex mutex;
    bool ready = false;
    // Every voice of the engine (thousands with espeak-ng), its locale text shared by its voices.
    struct Voice
    {
        QString locale, name;
    };
    QList<Voice> voices;
    QVariantMap current;
    std::vector<std::shared_ptr<QPromise<void>>> readyWaiting;
    // The thread the platform engine was made on.
    QThread *builtOn = nullptr;
    // The UI side; none once it is gone, and nothing more is posted to it.
    TextToSpeechEngine *facade = nullptr;
};

// Owns the platform engine, on the engine's thread; every method runs there.
class SpeechWorker : public QObject
{
public:
    explicit SpeechWorker(std::shared_ptr<TextToSpeechEngine::Shared> shared) : _shared(std::move(shared)) {}

    void build()
    {
#if defined(Q_OS_LINUX)
        // Making the platform engine lists every voice of the daemon (thousands), a second or more
        // of a core while the window opens; the window's own threads go first. The thread only
        // hands texts to the daemon afterwards, which speaks them in its own process.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kEngineNice);
#endif
        _tts = new QTextToSpeech(this);
        connect(_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking) {
                _sawSpeaking = true;
                return;
            }
            if (state == QTextToSpeech::Paused)
                return;
            // Ready or Error ends the current text.
            if (_sawSpeaking || state == QTextToSpeech::Error)
                _endText();
        });
        // An engine that went while its platform engine was made or its voices walked wants no
        // voices: the walk stops, and the thread ends at once.
        if (_engineGone())
            return;
        // The engine lists voices per locale, and choosing a locale chooses its first voice: the
        // walk is made once, here.
        const QLocale locale = _tts->locale();
        const QVoice voice = _tts->voice();
        QList<TextToSpeechEngine::Shared::Voice> names;
        QStringList locales, voiceNames;
        for (const QLocale &l : _tts->availableLocales()) {
            if (_engineGone())
                return;
            _tts->setLocale(l);
            const QString localeText = TextToSpeechEngine::normaliseLocale(l.name());
            for (const QVoice &v : _tts->availableVoices()) {
                _voices.append({l, v});
                names.append({localeText, v.name()});
                locales.append(localeText);
                voiceNames.append(v.name());
            }
        }
        // The learner hears English sentences: with no stored voice (a stored one is selected
        // after this), the engine starts on an English voice, not on the one the platform engine
        // takes from the interface's locale (Persian).
        const int english = TextToSpeechEngine::startingVoiceOf(locales, voiceNames);
        _tts->setLocale(english < 0 ? locale : _voices.at(english).first);
        _tts->setVoice(english < 0 ? voice : _voices.at(english).second);
        std::vector<std::shared_ptr<QPromise<void>>> waiting;
        {
            std::lock_guard lock(_shared->mutex);
            _shared->ready = true;
            _shared->builtOn = QThread::currentThread();
            _shared->voices = std::move(names);
            _shared->current = voiceMap(_tts->voice());
            waiting.swap(_shared->readyWaiting);
        }
        _post([waiting = std::move(waiting)](TextToSpeechEngine &e) {
            for (const auto &p : waiting)
                p->finish();
            emit e.readyChanged();
            emit e.currentVoiceChanged();
        });
    }

    // Answers reach the UI side on its own thread: a continuation there runs at once, and nothing
    // is posted to the short-lived objects that wait for them. An answer the UI side is gone for
    // is dropped, and its future cancelled.
    template <class T>
    void answer(std::shared_ptr<QPromise<T>> promise, T value)
    {
        _post([promise = std::move(promise), value = std::move(value)](TextToSpeechEngine &) {
            promise->addResult(value);
            promise->finish();
        });
    }

    bool setVoice(const QString &locale, const QString &name)
    {
        for (const auto &[l, v] : std::as_const(_voices)) {
            if (v.name() != name || TextToSpeechEngine::normaliseLocale(l.name()) != locale)
                continue;
            // Each speakable text selects the stored voice: the same voice again asks nothing of
            // the daemon.
            if (_tts->voice().name() != name || _tts->locale() != l) {
                _tts->setLocale(l);
                _tts->setVoice(v);
                _reportVoice();
            }
            return true;
        }
        qDebug() << "text to speech: no voice" << locale << name;
        return false;
    }

    QVariantMap voiceInUse() const { return voiceMap(_tts->voice()); }

    void say(quint64 serial, const QString &text)
    {
        _serial = serial;
        _sawSpeaking = _tts->state() == QTextToSpeech::Speaking;
        _tts->say(text);
        if (_tts->state() == QTextToSpeech::Error)
            _endText();
    }

    void stop() { _tts->stop(); }

private:
    void _endText()
    {
        _sawSpeaking = false;
        _post([serial = _serial](TextToSpeechEngine &e) { e._spoken(serial); });
    }

    void _reportVoice()
    {
        {
            std::lock_guard lock(_shared->mutex);
            _shared->current = voiceMap(_tts->voice());
        }
        _post([](TextToSpeechEngine &e) { emit e.currentVoiceChanged(); });
    }

    bool _engineGone() const
    {
        std::lock_guard lock(_shared->mutex);
        return !_shared->facade;
    }

    // Posted under the lock, so it never reaches a UI side that has gone.
    void _post(std::function<void(TextToSpeechEngine &)> f)
    {
        std::lock_guard lock(_shared->mutex);
        if (TextToSpeechEngine *e = _shared->facade)
            QMetaObject::invokeMethod(e, [e, f = std::move(f)] { f(*e); }, Qt::QueuedConnection);
    }

    std::shared_ptr<TextToSpeechEngine::Shared> _shared;
    QTextToSpeech *_tts = nullptr;
    QList<std::pair<QLocale, QVoice>> _voices;
    quint64 _serial = 0;
    bool _sawSpeaking = false;
};

TextToSpeechEngine::TextToSpeechEngine(QObject *parent)
    : QObject(parent)
    , _shared(std::make_shared<Shared>())
    , _timeout(new QTimer(this))
{
    _shared->facade = this;
    _timeout->setSingleShot(true);
    connect(_timeout, &QTimer::timeout, this, [this] {
        qDebug() << "text to speech: speaking timed out";
        _onEngine([](SpeechWorker &w) { w.stop(); });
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
    {
        std::lock_guard lock(_shared->mutex);
        _shared->facade = nullptr;
    }
    for (const auto &p : std::as_const(_waiting))
        p->finish();
    if (!_thread)
        return;
    // The platform engine goes on its own thread, as it was made.
    const QPointer<SpeechWorker> worker = _worker;
    _worker->deleteLater();
    _thread->quit();
    if (_thread->wait(kStopWaitMs)) {
        // Once the application object is gone (the engine is its child), Qt hands no event to any
        // thread, the deferred deletion included: the thread has ended, and the worker, with the
        // platform engine and its connection to the daemon, goes here instead of being left behind.
        delete worker.data();
        delete _thread;
    } else {
        // Left running (a QThread destroyed while it runs ends the process): the process is ending.
        qWarning() << "text to speech: the engine's thread did not end";
        leftRunning().push_back({_thread, worker.data()});
#if defined(Q_OS_LINUX)
        on_exit(endAroundLeftThreads, nullptr);
#endif
    }
}

void TextToSpeechEngine::start()
{
    if (_thread)
        return;
    _thread = new QThread;
    _thread->setObjectName(QStringLiteral("speech"));
    _worker = new SpeechWorker(_shared);
    _worker->moveToThread(_thread);
    _thread->start();
    _onEngine([](SpeechWorker &w) { w.build(); });
}

void TextToSpeechEngine::_onEngine(std::function<void(SpeechWorker &)> task)
{
    start();
    QMetaObject::invokeMethod(_worker, [w = _worker, task = std::move(task)] { task(*w); }, Qt::QueuedConnection);
}

bool TextToSpeechEngine::isReady() const
{
    std::lock_guard lock(_shared->mutex);
    return _shared->ready;
}

QFuture<void> TextToSpeechEngine::whenReady()
{
    start();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    std::lock_guard lock(_shared->mutex);
    if (_shared->ready)
        promise->finish();
    else
        _shared->readyWaiting.push_back(promise);
    return promise->future();
}

QThread *TextToSpeechEngine::engineThread() const
{
    std::lock_guard lock(_shared->mutex);
    return _shared->builtOn;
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

int TextToSpeechEngine::startingVoiceOf(const QStringList &locales, const QStringList &names)
{
    // The platform engine files voices of regions it has no locale for (Caribbean English, say)
    // under en-US, ahead of the American one: a voice named for America is preferred among them.
    static const QRegularExpression american(QStringLiteral("\\b(america|american|united states|u\\.s\\.|us)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    int firstUs = -1, anyEnglish = -1;
    for (int i = 0; i < locales.size(); ++i) {
        const QString locale = normaliseLocale(locales.at(i));
        if (locale == QLatin1String("en-us")) {
            if (i < names.size() && american.match(names.at(i)).hasMatch())
                return i;
            if (firstUs < 0)
                firstUs = i;
        }
        if (anyEnglish < 0 && (locale == QLatin1String("en") || locale.startsWith(QLatin1String("en-"))))
            anyEnglish = i;
    }
    return firstUs >= 0 ? firstUs : anyEnglish;
}

QList<QVariantMap> TextToSpeechEngine::voices(const QString &locale) const
{
    const QString wanted = normaliseLocale(locale);
    QList<QVariantMap> out;
    std::lock_guard lock(_shared->mutex);
    for (const Shared::Voice &v : std::as_const(_shared->voices))
        if (wanted.isEmpty() || v.locale == wanted)
            out.append({{QStringLiteral("locale"), v.locale}, {QStringLiteral("name"), v.name}});
    return out;
}

QVariantMap TextToSpeechEngine::currentVoice() const
{
    std::lock_guard lock(_shared->mutex);
    return _shared->current;
}

QFuture<QVariantMap> TextToSpeechEngine::voiceInUse()
{
    auto promise = std::make_shared<QPromise<QVariantMap>>();
    promise->start();
    _onEngine([promise](SpeechWorker &w) { w.answer(promise, w.voiceInUse()); });
    return promise->future();
}

QFuture<bool> TextToSpeechEngine::setVoice(const QVariantMap &voice)
{
    const QString locale = normaliseLocale(voice.value(QStringLiteral("locale")).toString());
    const QString name = voice.value(QStringLiteral("name")).toString();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    _onEngine([promise, locale, name](SpeechWorker &w) { w.answer(promise, w.setVoice(locale, name)); });
    return promise->future();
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
        _onEngine([](SpeechWorker &w) { w.stop(); });
        _finishSpeaking();
    }
    const quint64 serial = ++_serial;
    _waiting.append(promise);
    _speaking = true;
    emit speakingChanged(true);
    // The wait for an engine still being made counts: a daemon that never answers is given up too.
    _timeout->start(_baseTimeoutMs + _perCharTimeoutMs * int(text.size()));
    _onEngine([serial, text](SpeechWorker &w) { w.say(serial, text); });
    return future;
}

void TextToSpeechEngine::_spoken(quint64 serial)
{
    // The end of a text already given up or replaced is not the current text's.
    if (serial == _serial && _speaking)
        _finishSpeaking();
}

void TextToSpeechEngine::_finishSpeaking()
{
    _timeout->stop();
    const auto waiting = std::exchange(_waiting, {});
    const bool was = _speaking;
    _speaking = false;
    for (const auto &p : waiting)
        p->finish();
    if (was)
        emit speakingChanged(false);
}

#pragma once

#include "presentation/base/view_model.h"
#include "presentation/widget/dictionary/tts_text_data.h"

#include <QFuture>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <QtQml/qqmlregistration.h>

class TextToSpeechEngine;

// The view model of one speakable text: selects the stored voice once, then
// speaks on demand through the shared engine.
class TtsTextViewModel : public ViewModel<TtsTextData>
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TtsTextViewModel(QObject *parent = nullptr);
    explicit TtsTextViewModel(TextToSpeechEngine *engine, QObject *parent = nullptr);

    Q_INVOKABLE void init();
    Q_INVOKABLE void textToSpeech(const QString &text);

    QFuture<void> initAsync();
    QFuture<void> speak(const QString &text);

    // Reads the voice the learner chose; empty when none is stored. Set by the
    // container; a failing reader leaves the engine's voice as it is.
    static void setStoredVoiceReader(std::function<QFuture<QVariantMap>()> reader);

private:
    QPointer<TextToSpeechEngine> _engine;
};

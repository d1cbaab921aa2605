#pragma once

#include "presentation/base/view_model.h"
#include "presentation/page/player/player_data.h"

#include <QFuture>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CinemaRepository;
class TextToSpeechEngine;

// The logic of the catalogue player: the server's subtitle of the film, the
// sentence that follows the player's position shifted by the delay, and the
// sentence steps.
class PlayerViewModel : public ViewModel<PlayerData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
    Q_PROPERTY(PlayerData data READ value NOTIFY stateDataChanged)

public:
    PlayerViewModel(PlayerData initial, std::shared_ptr<CinemaRepository> repository, TextToSpeechEngine *engine);

    QFuture<void> init() { return QtFuture::makeReadyFuture(); }
    // Loads the subtitle under its loading message. A failure shows the error
    // dialog, whose closing asks to leave the player (leaveRequested). An
    // answer that arrives after dispose() changes nothing.
    QFuture<void> getVeskSubtitle(qint64 subtitleId, bool goFirst);
    Q_INVOKABLE void goFirstSentence();
    // positionMs is the player's position less the delay.
    void refreshSubtitle(qint64 positionMs);
    std::optional<qint64> getPrevSentenceStartTime() const;
    std::optional<qint64> getNextSentenceStartTime() const;
    Q_INVOKABLE int changeSubtitleDelay(bool increase);
    Q_INVOKABLE void setLoadingMessage(bool loading, const QString &text);
    QFuture<void> textToSpeech(const QString &text);

    static QString subtitleLoadingText();
    static QString subtitleErrorText();
    static QString subtitleErrorTitle();

signals:
    void leaveRequested();

private:
    struct Change
    {
        std::optional<VeskSentence> currentSentence;
        std::optional<bool> isLoading;
        std::optional<QString> loadingMessage;
        std::optional<VeskSubtitle> subtitle;
        std::optional<int> subtitleDelayMilis;
    };
    void _updateState(const Change &change);

    std::shared_ptr<CinemaRepository> _repository;
    QPointer<TextToSpeechEngine> _engine;
    // The point last followed: position - delay, or the start last stepped to.
    std::optional<qint64> _lastAtMs;
};

class SelectVideoViewModel : public ViewModel<SelectVideoData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    using ViewModel::ViewModel;
};

#pragma once

#include "page/video_play/video_play_data.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class TextToSpeechEngine;

// The logic of the local-file player: two subtitles read from files, each
// followed at the position shifted by its own delay, and the sentence steps.
class VideoPlayViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VideoPlayData data READ value NOTIFY dataChanged)

public:
    using SubtitleReader =
        std::function<QFuture<std::optional<VeskSubtitle>>(const QString &path, bool fromUri)>;
    using VoiceReader = std::function<QFuture<QVariantMap>()>;

    explicit VideoPlayViewModel(QObject *parent = nullptr);
    VideoPlayViewModel(TextToSpeechEngine *engine, SubtitleReader reader, QObject *parent = nullptr);

    const VideoPlayData &value() const { return _data; }
    void setStateData(const VideoPlayData &data);

    void setVoiceReader(VoiceReader reader) { _voiceReader = std::move(reader); }
    // The reader used by view models made from QML; the container sets it.
    static void setDefaultSubtitleReader(SubtitleReader reader);

    QFuture<void> init();
    QFuture<void> initTTS();
    Q_INVOKABLE void onVideoFileSelect(const QString &path);
    Q_INVOKABLE void videoPlayerInitialized();
    void onSelectSubtile(std::optional<QString> englishSub, std::optional<QString> nativeSub);
    Q_INVOKABLE void setShowSelectFile(bool show);
    Q_INVOKABLE void toggleShowSelectFile() { setShowSelectFile(!_data.showSelectFile); }

    // Read a subtitle file for a role. The future gives false when the file could
    // not be read; the role then keeps its subtitle and its path.
    QFuture<bool> initEnglishSubtitleFromFile(const QString &path, bool fromUri);
    QFuture<bool> initNativeSubtitleFromFile(const QString &path, bool fromUri);

    std::optional<VeskSentence> getCurrentSentence(qint64 positionMs) const;
    std::optional<VeskSentence> getCurrentSentenceNative(qint64 positionMs) const;
    bool refreshSubtitles(qint64 positionMs);
    std::optional<qint64> getPrevSentenceStartTime() const;
    std::optional<qint64> getNextSentenceStartTime() const;
    qint64 lastPositionMs() const { return _lastPositionMs; }

    Q_INVOKABLE int changeEnglishSubtitleDelay(bool increase);
    Q_INVOKABLE int changeNativeSubtitleDelay(bool increase);
    void hideTranslation() {}

    QFuture<void> textToSpeech(const QString &text);

signals:
    void dataChanged();

private:
    QFuture<bool> _readSubtitle(const QString &path, bool fromUri, bool english);

    VideoPlayData _data;
    QPointer<TextToSpeechEngine> _engine;
    SubtitleReader _reader;
    VoiceReader _voiceReader;
    qint64 _lastPositionMs = 0;
};

#pragma once

#include "presentation/page/video_play/video_play_data.h"
#include "core/util/subtitle_parser.h"
#include "presentation/base/view_model.h"

#include <QFuture>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class SecureStorageHelper;
class TextToSpeechEngine;

// The logic of the local-file player: two subtitles read from files, each
// followed at the position shifted by its own delay, and the sentence steps.
class VideoPlayViewModel : public ViewModel<VideoPlayData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
    Q_PROPERTY(VideoPlayData data READ value NOTIFY stateDataChanged)

public:
    using SubtitleReader =
        std::function<QFuture<std::optional<VeskSubtitle>>(const QString &path, bool fromUri, SubtitleRole role)>;

    // Without a storage no voice is chosen; without a reader the subtitle
    // parser reads the files.
    VideoPlayViewModel(VideoPlayData initial, TextToSpeechEngine *engine,
                       std::shared_ptr<SecureStorageHelper> storage, SubtitleReader reader = {});

    QFuture<void> init();
    // Selects the stored voice; fails when the stored voice cannot be read, and
    // the engine then keeps its voice.
    QFuture<void> initTTS();
    Q_INVOKABLE void onVideoFileSelect(const QString &path);
    Q_INVOKABLE void videoPlayerInitialized();
    // The medium did not open: the screen is the empty player again (its
    // subtitles kept), with no film named and no sentence current.
    void videoPlayerFailed();
    void onSelectSubtile(std::optional<QString> englishSub, std::optional<QString> nativeSub);
    void onSelectEmbeddedVideoSub(bool asEnglish, bool asNative);
    Q_INVOKABLE void setShowSelectFile(bool show);
    Q_INVOKABLE void toggleShowSelectFile() { setShowSelectFile(!value().showSelectFile); }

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
    // This screen never fills a translation.
    void hideTranslation() {}

    QFuture<void> textToSpeech(const QString &text);

private:
    void _updateState(const std::function<void(VideoPlayData &)> &change);
    QFuture<bool> _readSubtitle(const QString &path, bool fromUri, bool english);

    QPointer<TextToSpeechEngine> _engine;
    std::shared_ptr<SecureStorageHelper> _secureStorage;
    SubtitleReader _reader;
    qint64 _lastPositionMs = 0;
};

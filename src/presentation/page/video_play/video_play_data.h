#pragma once

#include "core/models/subtitle_content_type.h"
#include "core/models/vesk_sentence.h"
#include "core/models/vesk_subtitle.h"

#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <optional>

// The state record of the local-file player, replaced whole on every change.
class VideoPlayData
{
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool isEmpty MEMBER isEmpty)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle)
    Q_PROPERTY(bool hasSubtitleNative READ hasSubtitleNative)
    Q_PROPERTY(VeskSentence currentSentence MEMBER currentSentence)
    Q_PROPERTY(VeskSentence currentSentenceNative MEMBER currentSentenceNative)
    Q_PROPERTY(QString currentText READ currentText)
    Q_PROPERTY(QString currentNativeText READ currentNativeText)
    Q_PROPERTY(QVariantList currentWordTips READ currentWordTips)
    Q_PROPERTY(bool isVideoPlayerInitializedSuccessfull READ videoInitialized)
    Q_PROPERTY(bool showSelectFile MEMBER showSelectFile)
    Q_PROPERTY(QString videoPath READ videoPathValue)
    Q_PROPERTY(QString englishSubtitleFilePath READ englishPathValue)
    Q_PROPERTY(QString nativeSubtitleFilePath READ nativePathValue)
    Q_PROPERTY(int englishSubtitleDelay MEMBER englishSubtitleDelay)
    Q_PROPERTY(int nativeSubtitleDelay MEMBER nativeSubtitleDelay)

public:
    bool isLoading = false;
    bool isEmpty = false;
    std::optional<VeskSubtitle> subtitle;
    std::optional<VeskSubtitle> subtitleNative;
    VeskSentence currentSentence = VeskSentence::empty();
    VeskSentence currentSentenceNative = VeskSentence::empty();
    std::optional<bool> isVideoPlayerInitializedSuccessfull;
    bool showSelectFile = false;
    std::optional<QString> videoPath;
    std::optional<QString> englishSubtitleFilePath;
    std::optional<QString> nativeSubtitleFilePath;
    int englishSubtitleDelay = 0;
    int nativeSubtitleDelay = 0;
    // Embedded subtitle tracks are not used by this screen.
    bool useEmbeddedSubAsEnglishSubtitle = false;
    bool useEmbeddedSubAsNativeSubtitle = false;
    bool isEmbeddedSubtitle = false;
    SubtitleContentType subtitleContentType = SubtitleContentType::none;

    bool hasSubtitle() const { return subtitle.has_value(); }
    bool hasSubtitleNative() const { return subtitleNative.has_value(); }
    bool videoInitialized() const { return isVideoPlayerInitializedSuccessfull.value_or(false); }
    QString currentText() const { return currentSentence.text; }
    // The native file's cue text stands in its sentences' `text`.
    QString currentNativeText() const { return currentSentenceNative.text; }
    QVariantList currentWordTips() const;
    QString videoPathValue() const { return videoPath.value_or(QString()); }
    QString englishPathValue() const { return englishSubtitleFilePath.value_or(QString()); }
    QString nativePathValue() const { return nativeSubtitleFilePath.value_or(QString()); }

    bool operator==(const VideoPlayData &) const = default;
};

Q_DECLARE_METATYPE(VideoPlayData)

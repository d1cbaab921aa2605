/*
 * Carries everything the local-file player's panel shows as one comparable value that QML can
 * read. The subtitles and paths that may be absent are kept as optionals. QML never sees those
 * optionals: the READ accessors turn them into plain flags and strings, with an unset path read as
 * an empty string. The equality operator compares the optionals themselves, so it tells states
 * apart that look the same to QML.
 */
#pragma once

#include "core/models/subtitle_content_type.h"
#include "core/models/vesk_sentence.h"
#include "core/models/vesk_subtitle.h"
#include "presentation/base/state_data.h"

#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <optional>

// The state record of the local-file player, replaced whole on every change.
// The second flag is always the negation of isLoading.
struct VideoPlayData : StateData
{
    Q_GADGET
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
    // The film's path as the learner knows it (a file address as its plain path), for its slot.
    Q_PROPERTY(QString videoPathText READ videoPathText)
    Q_PROPERTY(QString englishSubtitleFilePath READ englishPathValue)
    Q_PROPERTY(QString nativeSubtitleFilePath READ nativePathValue)
    Q_PROPERTY(int englishSubtitleDelay MEMBER englishSubtitleDelay)
    Q_PROPERTY(int nativeSubtitleDelay MEMBER nativeSubtitleDelay)

public:
    std::optional<VeskSubtitle> subtitle;
    std::optional<VeskSubtitle> subtitleNative;
    // The sentence fields are plain values that start as the empty sentence, so currentText() and
    // currentNativeText() can read `text` without a presence check.
    VeskSentence currentSentence = VeskSentence::empty();
    VeskSentence currentSentenceNative = VeskSentence::empty();
    // Has three states: unset, false and true. videoInitialized() gives QML false for both of the
    // first two, while operator== keeps them distinct.
    std::optional<bool> isVideoPlayerInitializedSuccessfull;
    bool showSelectFile = false;
    std::optional<QString> videoPath;
    std::optional<QString> englishSubtitleFilePath;
    std::optional<QString> nativeSubtitleFilePath;
    // Delays are in milliseconds and shift a cue on the player's time line: with a delay of 500, a
    // sentence whose startMs is 10000 begins at player position 10500.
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
    QString videoPathText() const;
    QString englishPathValue() const { return englishSubtitleFilePath.value_or(QString()); }
    QString nativePathValue() const { return nativeSubtitleFilePath.value_or(QString()); }

    // A field added to the record has to be added here as well; otherwise two records that differ
    // only in that field compare equal. Two unset optionals are equal, and an unset one differs
    // from any set one, even from an empty string.
    bool operator==(const VideoPlayData &o) const
    {
        return sameFlags(o) && subtitle == o.subtitle && subtitleNative == o.subtitleNative
            && currentSentence == o.currentSentence && currentSentenceNative == o.currentSentenceNative
            && isVideoPlayerInitializedSuccessfull == o.isVideoPlayerInitializedSuccessfull
            && showSelectFile == o.showSelectFile && videoPath == o.videoPath
            && englishSubtitleFilePath == o.englishSubtitleFilePath
            && nativeSubtitleFilePath == o.nativeSubtitleFilePath
            && englishSubtitleDelay == o.englishSubtitleDelay && nativeSubtitleDelay == o.nativeSubtitleDelay
            && useEmbeddedSubAsEnglishSubtitle == o.useEmbeddedSubAsEnglishSubtitle
            && useEmbeddedSubAsNativeSubtitle == o.useEmbeddedSubAsNativeSubtitle
            && isEmbeddedSubtitle == o.isEmbeddedSubtitle && subtitleContentType == o.subtitleContentType;
    }
};

// Lets a QVariant carry the record. It needs the complete type, so it stands after the struct and
// outside any namespace.
Q_DECLARE_METATYPE(VideoPlayData)

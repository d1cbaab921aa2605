/*
 * Holds the state of the local-file player and publishes changes through _updateState, which edits
 * a copy of the current VideoPlayData and sets it whole. Subtitles arrive asynchronously from the
 * reader and are stored for the English or the native role. refreshSubtitles then turns a playback
 * position into the two current sentences and remembers that position outside the published state.
 * The previous and next steps work from what the last refresh left behind, so refreshes have to
 * come first. Speech goes to an engine that may be absent or go away.
 */
#include "page/video_play/video_play_view_model.h"

#include "core/util/subtitle_parser.h"
#include "data/service/http/future_support.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "page/video_play/sentence_navigation.h"
#include "widget/dictionary/text_to_speech_engine.h"

#include <QDebug>
#include <QDir>
#include <QUrl>

QString VideoPlayData::videoPathText() const
{
    const QString path = videoPathValue();
    const QUrl url(path);
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : path;
}

QVariantList VideoPlayData::currentWordTips() const
{
    QVariantList out;
    // Each tip goes through JSON so that the list holds plain variants instead of WordTip objects;
    // a sentence without tips gives an empty list.
    for (const WordTip &tip : currentSentence.wordTips)
        out.append(tip.toJson().toQJsonValue().toVariant());
    return out;
}

// The engine is held through a QPointer and not owned, so it turns null when the engine is
// destroyed; that is why the methods using it test it first.
VideoPlayViewModel::VideoPlayViewModel(VideoPlayData initial, TextToSpeechEngine *engine,
                                       std::shared_ptr<SecureStorageHelper> storage, SubtitleReader reader)
    : ViewModel(std::move(initial))
    , _engine(engine)
    , _secureStorage(std::move(storage))
    , _reader(reader ? std::move(reader) : SubtitleReader(&SubtitleParser::parse))
{}

void VideoPlayViewModel::_updateState(const std::function<void(VideoPlayData &)> &change)
{
    // The change works on a copy, so value() still gives the old state while the callback runs,
    // and listeners do not see a half-made change.
    VideoPlayData next = value();
    change(next);
    // Derived after the callback has run, so a value the callback gave isEmpty is overwritten.
    next.isEmpty = !next.isLoading;
    setStateData(next);
}

QFuture<void> VideoPlayViewModel::init()
{
    return initTTS();
}

QFuture<void> VideoPlayViewModel::initTTS()
{
    // Both are needed: the storage supplies the voice and the engine takes it. Lacking either
    // counts as finished, not as an error.
    if (!_secureStorage || !_engine)
        return QtFuture::makeReadyFuture();
    // The storage is kept alive by the capture until the read has answered.
    // Finishes once the engine's thread has selected the voice.
    return ttsVoice(*_secureStorage)
        .then(this,
              [this, keep = _secureStorage](const std::optional<TextToSpeechVoiceModel> &voice) {
                  // Tested again because the engine may have been destroyed while the read was
                  // running. With no stored voice the engine is left as it is.
                  if (!voice || !_engine)
                      return QtFuture::makeReadyFuture();
                  // The bool is dropped so that both branches return QFuture<void>, which unwrap
                  // then flattens into the one future handed to the caller.
                  return _engine->setVoice(voice->toMap()).then([](bool) {});
              })
        .unwrap();
}

void VideoPlayViewModel::onVideoFileSelect(const QString &path)
{
    // Subtitles, their paths and their delays carry over to the newly chosen film.
    _updateState([&](VideoPlayData &d) { d.videoPath = path; });
}

void VideoPlayViewModel::videoPlayerInitialized()
{
    _updateState([](VideoPlayData &d) { d.isVideoPlayerInitializedSuccessfull = true; });
}

void VideoPlayViewModel::videoPlayerFailed()
{
    _updateState([](VideoPlayData &d) {
        // Reset leaves the flag without a value, which is a different state from holding false.
        d.isVideoPlayerInitializedSuccessfull.reset();
        d.videoPath.reset();
        // The loaded subtitles stay in the state, so a later refreshSubtitles can fill these
        // sentences again.
        d.currentSentence = VeskSentence::empty();
        d.currentSentenceNative = VeskSentence::empty();
    });
}

void VideoPlayViewModel::onSelectSubtile(std::optional<QString> englishSub, std::optional<QString> nativeSub)
{
    _updateState([&](VideoPlayData &d) {
        // An absent path leaves the stored one alone, while a present but empty string replaces
        // it. No file is read here; that is the work of the two init methods.
        if (englishSub)
            d.englishSubtitleFilePath = englishSub;
        if (nativeSub)
            d.nativeSubtitleFilePath = nativeSub;
    });
}

void VideoPlayViewModel::onSelectEmbeddedVideoSub(bool, bool)
{
    _updateState([](VideoPlayData &) {});
}

void VideoPlayViewModel::setShowSelectFile(bool show)
{
    _updateState([&](VideoPlayData &d) { d.showSelectFile = show; });
}

QFuture<bool> VideoPlayViewModel::initEnglishSubtitleFromFile(const QString &path, bool fromUri)
{
    return _readSubtitle(path, fromUri, true);
}

QFuture<bool> VideoPlayViewModel::initNativeSubtitleFromFile(const QString &path, bool fromUri)
{
    return _readSubtitle(path, fromUri, false);
}

// The shared reading path of both roles. A reader that throws a standard exception at once, a
// future that fails and a read that answers with no subtitle all end in false, with the state
// untouched.
QFuture<bool> VideoPlayViewModel::_readSubtitle(const QString &path, bool fromUri, bool english)
{
    QFuture<std::optional<VeskSubtitle>> read;
    // The reader may throw before it has returned a future, where the failure handler below could
    // not catch it.
    try {
        read = _reader(path, fromUri, english ? SubtitleRole::English : SubtitleRole::Native);
    } catch (const std::exception &e) {
        qDebug() << "subtitle could not be read:" << e.what();
        return QtFuture::makeReadyFuture(false);
    }
    // The continuation copies path, because the caller's string may be gone by the time the read
    // answers.
    return vesk_future::thenOrElse<bool>(
        read, this,
              [this, path, english](const std::optional<VeskSubtitle> &subtitle) {
                  if (!english)
                      qDebug() << "fa subtitle parsed res " << subtitle.has_value();
                  if (!subtitle)
                      return false;
                  // The path is published with the subtitle only, so the panel
                  // never names a file that did not load.
                  _updateState([&](VideoPlayData &d) {
                      // Subtitle and path go into one update, so listeners cannot see the new
                      // subtitle beside the old path.
                      if (english) {
                          d.subtitle = subtitle;
                          d.englishSubtitleFilePath = path;
                      } else {
                          d.subtitleNative = subtitle;
                          d.nativeSubtitleFilePath = path;
                      }
                  });
                  return true;
              },
        [](const std::exception_ptr &) {
            qDebug() << "subtitle could not be read";
            return false;
        });
}

// Changes no state, so it can be asked about a position other than the playing one. No value means
// no subtitle is loaded or the navigation found no sentence.
std::optional<VeskSentence> VideoPlayViewModel::getCurrentSentence(qint64 positionMs) const
{
    if (!value().subtitle)
        return std::nullopt;
    return SentenceNavigation::current(value().subtitle->sentences, positionMs, value().englishSubtitleDelay);
}

std::optional<VeskSentence> VideoPlayViewModel::getCurrentSentenceNative(qint64 positionMs) const
{
    if (!value().subtitleNative)
        return std::nullopt;
    return SentenceNavigation::current(value().subtitleNative->sentences, positionMs, value().nativeSubtitleDelay);
}

bool VideoPlayViewModel::refreshSubtitles(qint64 positionMs)
{
    // Stored before the early return below, so the sentence steps start from the newest position
    // even when the sentence has not changed.
    _lastPositionMs = positionMs;
    // No match becomes the empty sentence, so a gap between sentences compares and publishes like
    // a sentence of its own.
    const VeskSentence english = getCurrentSentence(positionMs).value_or(VeskSentence::empty());
    const VeskSentence native = getCurrentSentenceNative(positionMs).value_or(VeskSentence::empty());
    // Skips publishing while both sentences stay the same. If 1200 and 1400 fall in the same
    // sentences, a refresh at 1200 may return true, but one at 1400 right after it returns false.
    if (english == value().currentSentence && native == value().currentSentenceNative)
        return false;
    _updateState([&](VideoPlayData &d) {
        d.currentSentence = english;
        d.currentSentenceNative = native;
    });
    return true;
}

std::optional<qint64> VideoPlayViewModel::getPrevSentenceStartTime() const
{
    if (!value().subtitle)
        return std::nullopt;
    // The steps follow the English subtitle alone. The last position goes along with the current
    // sentence, which is empty when the last refresh matched none.
    return SentenceNavigation::prevStart(value().subtitle->sentences, value().currentSentence, _lastPositionMs,
                                         value().englishSubtitleDelay);
}

std::optional<qint64> VideoPlayViewModel::getNextSentenceStartTime() const
{
    if (!value().subtitle)
        return std::nullopt;
    return SentenceNavigation::nextStart(value().subtitle->sentences, value().currentSentence, _lastPositionMs,
                                         value().englishSubtitleDelay);
}

int VideoPlayViewModel::changeEnglishSubtitleDelay(bool increase)
{
    // Moves in steps of 500 with no limit, and may go below zero: from 0, two increases give 500
    // and 1000, and one decrease from 0 gives -500.
    const int delay = value().englishSubtitleDelay + (increase ? 500 : -500);
    // The current sentence is not looked up again here; the new delay takes effect at the next
    // refreshSubtitles.
    _updateState([&](VideoPlayData &d) { d.englishSubtitleDelay = delay; });
    return delay;
}

int VideoPlayViewModel::changeNativeSubtitleDelay(bool increase)
{
    // Counted apart from the English delay, so raising one from 0 to 500 leaves the other at 0.
    const int delay = value().nativeSubtitleDelay + (increase ? 500 : -500);
    _updateState([&](VideoPlayData &d) { d.nativeSubtitleDelay = delay; });
    return delay;
}

QFuture<void> VideoPlayViewModel::textToSpeech(const QString &text)
{
    // Without an engine the caller still gets a finished future, so it can chain on the result in
    // either case.
    if (!_engine)
        return QtFuture::makeReadyFuture();
    return _engine->speak(text);
}

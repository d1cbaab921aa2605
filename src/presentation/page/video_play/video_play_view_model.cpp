#include "page/video_play/video_play_view_model.h"

#include "core/util/subtitle_parser.h"
#include "page/video_play/sentence_navigation.h"
#include "widget/dictionary/text_to_speech_engine.h"

#include <QDebug>

namespace {

VideoPlayViewModel::SubtitleReader &defaultReader()
{
    static VideoPlayViewModel::SubtitleReader reader = &SubtitleParser::parse;
    return reader;
}

} // namespace

QVariantList VideoPlayData::currentWordTips() const
{
    QVariantList out;
    for (const WordTip &tip : currentSentence.wordTips)
        out.append(tip.toJson().toQJsonValue().toVariant());
    return out;
}

VideoPlayViewModel::VideoPlayViewModel(QObject *parent)
    : VideoPlayViewModel(TextToSpeechEngine::shared(), defaultReader(), parent)
{}

VideoPlayViewModel::VideoPlayViewModel(TextToSpeechEngine *engine, SubtitleReader reader, QObject *parent)
    : QObject(parent)
    , _engine(engine)
    , _reader(std::move(reader))
{}

void VideoPlayViewModel::setDefaultSubtitleReader(SubtitleReader reader)
{
    defaultReader() = std::move(reader);
}

void VideoPlayViewModel::setStateData(const VideoPlayData &data)
{
    VideoPlayData next = data;
    next.isEmpty = !next.isLoading;
    if (next == _data)
        return;
    _data = next;
    emit dataChanged();
}

QFuture<void> VideoPlayViewModel::init()
{
    return initTTS();
}

QFuture<void> VideoPlayViewModel::initTTS()
{
    if (!_voiceReader || !_engine)
        return QtFuture::makeReadyFuture();
    return _voiceReader()
        .then(this, [this](const QVariantMap &voice) {
            if (!voice.isEmpty() && _engine)
                _engine->setVoice(voice);
        })
        .onFailed(this, [] { qDebug() << "initTTS: the stored voice could not be read"; });
}

void VideoPlayViewModel::onVideoFileSelect(const QString &path)
{
    VideoPlayData d = _data;
    d.videoPath = path;
    setStateData(d);
}

void VideoPlayViewModel::videoPlayerInitialized()
{
    VideoPlayData d = _data;
    d.isVideoPlayerInitializedSuccessfull = true;
    setStateData(d);
}

void VideoPlayViewModel::onSelectSubtile(std::optional<QString> englishSub, std::optional<QString> nativeSub)
{
    VideoPlayData d = _data;
    if (englishSub)
        d.englishSubtitleFilePath = englishSub;
    if (nativeSub)
        d.nativeSubtitleFilePath = nativeSub;
    setStateData(d);
}

void VideoPlayViewModel::setShowSelectFile(bool show)
{
    VideoPlayData d = _data;
    d.showSelectFile = show;
    setStateData(d);
}

QFuture<bool> VideoPlayViewModel::initEnglishSubtitleFromFile(const QString &path, bool fromUri)
{
    return _readSubtitle(path, fromUri, true);
}

QFuture<bool> VideoPlayViewModel::initNativeSubtitleFromFile(const QString &path, bool fromUri)
{
    return _readSubtitle(path, fromUri, false);
}

QFuture<bool> VideoPlayViewModel::_readSubtitle(const QString &path, bool fromUri, bool english)
{
    if (!_reader)
        return QtFuture::makeReadyFuture(false);
    QFuture<std::optional<VeskSubtitle>> read;
    try {
        read = _reader(path, fromUri);
    } catch (const std::exception &e) {
        qDebug() << "subtitle could not be read:" << e.what();
        return QtFuture::makeReadyFuture(false);
    }
    return read
        .then(this,
              [this, path, english](const std::optional<VeskSubtitle> &subtitle) {
                  if (!english)
                      qDebug() << "fa subtitle parsed res " << subtitle.has_value();
                  if (!subtitle)
                      return false;
                  // The path is published with the subtitle only, so the panel
                  // never names a file that did not load.
                  VideoPlayData d = _data;
                  if (english) {
                      d.subtitle = subtitle;
                      d.englishSubtitleFilePath = path;
                  } else {
                      d.subtitleNative = subtitle;
                      d.nativeSubtitleFilePath = path;
                  }
                  setStateData(d);
                  return true;
              })
        .onFailed(this, [] {
            qDebug() << "subtitle could not be read";
            return false;
        });
}

std::optional<VeskSentence> VideoPlayViewModel::getCurrentSentence(qint64 positionMs) const
{
    if (!_data.subtitle)
        return std::nullopt;
    return SentenceNavigation::current(_data.subtitle->sentences, positionMs, _data.englishSubtitleDelay);
}

std::optional<VeskSentence> VideoPlayViewModel::getCurrentSentenceNative(qint64 positionMs) const
{
    if (!_data.subtitleNative)
        return std::nullopt;
    return SentenceNavigation::current(_data.subtitleNative->sentences, positionMs, _data.nativeSubtitleDelay);
}

bool VideoPlayViewModel::refreshSubtitles(qint64 positionMs)
{
    _lastPositionMs = positionMs;
    const VeskSentence english = getCurrentSentence(positionMs).value_or(VeskSentence::empty());
    const VeskSentence native = getCurrentSentenceNative(positionMs).value_or(VeskSentence::empty());
    if (english == _data.currentSentence && native == _data.currentSentenceNative)
        return false;
    VideoPlayData d = _data;
    d.currentSentence = english;
    d.currentSentenceNative = native;
    setStateData(d);
    return true;
}

std::optional<qint64> VideoPlayViewModel::getPrevSentenceStartTime() const
{
    if (!_data.subtitle)
        return std::nullopt;
    return SentenceNavigation::prevStart(_data.subtitle->sentences, _data.currentSentence, _lastPositionMs,
                                         _data.englishSubtitleDelay);
}

std::optional<qint64> VideoPlayViewModel::getNextSentenceStartTime() const
{
    if (!_data.subtitle)
        return std::nullopt;
    return SentenceNavigation::nextStart(_data.subtitle->sentences, _data.currentSentence, _lastPositionMs,
                                         _data.englishSubtitleDelay);
}

int VideoPlayViewModel::changeEnglishSubtitleDelay(bool increase)
{
    VideoPlayData d = _data;
    d.englishSubtitleDelay += increase ? 500 : -500;
    setStateData(d);
    return d.englishSubtitleDelay;
}

int VideoPlayViewModel::changeNativeSubtitleDelay(bool increase)
{
    VideoPlayData d = _data;
    d.nativeSubtitleDelay += increase ? 500 : -500;
    setStateData(d);
    return d.nativeSubtitleDelay;
}

QFuture<void> VideoPlayViewModel::textToSpeech(const QString &text)
{
    if (!_engine)
        return QtFuture::makeReadyFuture();
    return _engine->speak(text);
}

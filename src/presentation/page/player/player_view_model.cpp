/*
 * Keeps the catalogue player's state: it loads a film's subtitle, finds the sentence for a
 * playback position and works out where a step back or forward lands. Changes are described as a
 * partial Change, which _updateState lays over a copy of the current record before publishing it.
 * refreshSubtitle also remembers the position it was given, and the two step queries pass that
 * position on, so their answers depend on the last refresh. Without a loaded subtitle the queries
 * return nothing and a refresh publishes the empty sentence.
 */
#include "page/player/player_view_model.h"

#include "core/util/dialog_helper.h"
#include "data/repository/api_repositories.h"
#include "page/video_play/sentence_navigation.h"
#include "widget/dictionary/text_to_speech_engine.h"

#include <QDebug>
#include <QPointer>

namespace {

QVariantList tipsAsVariants(const VeskSentence &sentence, bool describedOnly)
{
    QVariantList out;
    for (const WordTip &tip : sentence.wordTips) {
        const QVariant v = tip.toJson().toQJsonValue().toVariant();
        // The filter looks at the tip's JSON form, so a tip whose "d" is missing, null or an empty
        // string is dropped alike.
        if (describedOnly && v.toMap().value(QStringLiteral("d")).toString().isEmpty())
            continue;
        out.append(v);
    }
    return out;
}

} // namespace

QVariantList PlayerData::currentWordTips() const
{
    return tipsAsVariants(currentSentence, false);
}

QVariantList PlayerData::describedWordTips() const
{
    return tipsAsVariants(currentSentence, true);
}

PlayerViewModel::PlayerViewModel(PlayerData initial, std::shared_ptr<CinemaRepository> repository,
                                 TextToSpeechEngine *engine)
    : ViewModel(std::move(initial))
    , _repository(std::move(repository))
    , _engine(engine)
{}

QString PlayerViewModel::subtitleLoadingText()
{
    return QStringLiteral("در حال بارگیری زیرنویس");
}

QString PlayerViewModel::subtitleErrorText()
{
    return QStringLiteral("خطا در بارگیری زیرنویس \nلطفا مجددا امتحان کنید");
}

QString PlayerViewModel::subtitleErrorTitle()
{
    return QStringLiteral("خطا!");
}

// Fields left unset in the Change keep their current value. For the subtitle this means an unset
// optional cannot clear it: a loaded subtitle can be replaced but not removed here.
void PlayerViewModel::_updateState(const Change &change)
{
    PlayerData next = value();
    if (change.currentSentence)
        next.currentSentence = *change.currentSentence;
    if (change.isLoading)
        next.isLoading = *change.isLoading;
    if (change.loadingMessage)
        next.loadingMessage = *change.loadingMessage;
    if (change.subtitle)
        next.subtitle = change.subtitle;
    if (change.subtitleDelayMilis)
        next.subtitleDelayMilis = *change.subtitleDelayMilis;
    next.isEmpty = false;
    setStateData(next);
}

QFuture<void> PlayerViewModel::getVeskSubtitle(qint64 subtitleId, bool goFirst)
{
    _updateState({.isLoading = true, .loadingMessage = subtitleLoadingText()});
    // Without a repository the loading state is taken back at once and no dialog appears.
    if (!_repository) {
        _updateState({.isLoading = false, .loadingMessage = QString()});
        return QtFuture::makeReadyFuture();
    }
    // Passing this as context runs the continuation in the view model's thread and drops it if the
    // object is destroyed first. The isDisposed() check covers the time between disposal and
    // destruction.
    return _repository->getSubtitle(subtitleId).then(this, [this, goFirst](const Result<VeskSubtitle> &result) {
        // The learner has left: the answer reaches nobody.
        if (isDisposed())
            return;
        if (result.isSuccess && result.value) {
            _updateState({.subtitle = result.value});
            if (goFirst)
                goFirstSentence();
        } else {
            QPointer<PlayerViewModel> self(this);
            ErrorDialogOptions options;
            options.title = subtitleErrorTitle();
            // Closing leaves this player only, and only while it is still open.
            options.onClose = [self] {
                if (self && !self->isDisposed())
                    emit self->leaveRequested();
            };
            DialogHelper::showError(subtitleErrorText(), options);
        }
        // Reached after success and failure alike. On success the subtitle and first sentence are
        // already published, so loading ends with them in place.
        _updateState({.isLoading = false, .loadingMessage = QString()});
    });
}

// Chooses the sentence with the smallest position, whatever the list order: positions 3, 1, 2 give
// the one at 1. Among equal positions the earliest in the list wins, and an empty list gives the
// empty sentence.
void PlayerViewModel::goFirstSentence()
{
    if (!value().subtitle)
        return;
    const QList<VeskSentence> &sentences = value().subtitle->sentences;
    const VeskSentence *first = nullptr;
    for (const VeskSentence &s : sentences)
        if (!first || s.position < first->position)
            first = &s;
    _updateState({.currentSentence = first ? *first : VeskSentence::empty()});
}

void PlayerViewModel::refreshSubtitle(qint64 positionMs)
{
    // Stored before the subtitle is looked at, so the position is known even if the subtitle
    // arrives later.
    _lastAtMs = positionMs;
    VeskSentence current = VeskSentence::empty();
    if (value().subtitle)
        current = SentenceNavigation::latestCurrent(value().subtitle->sentences, positionMs)
                      .value_or(VeskSentence::empty());
    _updateState({.currentSentence = current});
}

std::optional<qint64> PlayerViewModel::getPrevSentenceStartTime() const
{
    if (!value().subtitle)
        return std::nullopt;
    const VeskSentence &current = value().currentSentence;
    // Between sentences there is no current start, so the search gets nullopt and has _lastAtMs as
    // its reference point.
    const std::optional<qint64> currentStart =
        current.isEmptySentence() ? std::nullopt : std::optional<qint64>(current.startMs);
    return SentenceNavigation::prevStartBefore(value().subtitle->sentences, currentStart, _lastAtMs);
}

std::optional<qint64> PlayerViewModel::getNextSentenceStartTime() const
{
    if (!value().subtitle)
        return std::nullopt;
    const VeskSentence &current = value().currentSentence;
    const std::optional<qint64> currentStart =
        current.isEmptySentence() ? std::nullopt : std::optional<qint64>(current.startMs);
    return SentenceNavigation::nextStartAfter(value().subtitle->sentences, currentStart, _lastAtMs);
}

// Moves the delay by half a second per call, without a limit and into negative values: from 0, two
// decreases give -1000. The current sentence is not recomputed here; that waits for the next
// refreshSubtitle with the shifted position.
int PlayerViewModel::changeSubtitleDelay(bool increase)
{
    const int delay = value().subtitleDelayMilis + (increase ? 500 : -500);
    _updateState({.subtitleDelayMilis = delay});
    return delay;
}

void PlayerViewModel::setLoadingMessage(bool loading, const QString &text)
{
    _updateState({.isLoading = loading, .loadingMessage = text});
}

QFuture<void> PlayerViewModel::textToSpeech(const QString &text)
{
    // The QPointer turns null when the engine is destroyed, and the caller then gets a finished
    // future.
    if (!_engine)
        return QtFuture::makeReadyFuture();
    return _engine->speak(text);
}

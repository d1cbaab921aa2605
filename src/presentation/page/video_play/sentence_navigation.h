#pragma once

#include <QList>

#include <algorithm>
#include <optional>

// Sentence lookup and stepping of the players, over any sentence type with
// startMs, endMs and value equality. Positions are the player's; each subtitle
// is read at the position shifted by its own delay.
namespace SentenceNavigation {

// The first sentence, in list order, with start <= position - delay < end.
template<typename S>
std::optional<S> current(const QList<S> &sentences, qint64 positionMs, qint64 delayMs)
{
    const qint64 at = positionMs - delayMs;
    for (const S &s : sentences)
        if (s.startMs <= at && at < s.endMs)
            return s;
    return std::nullopt;
}

template<typename S>
qsizetype indexOf(const QList<S> &sentences, const S &sentence)
{
    for (qsizetype i = 0; i < sentences.size(); ++i)
        if (sentences.at(i) == sentence)
            return i;
    return -1;
}

// Start of the sentence before the current one. With no current sentence (the
// position lies between cues) it is the last sentence that started before the
// position, so "previous" never jumps to the film's start.
template<typename S>
std::optional<qint64> prevStart(const QList<S> &sentences, const S &currentSentence,
                                qint64 positionMs, qint64 delayMs)
{
    const qsizetype index = indexOf(sentences, currentSentence);
    if (index >= 1)
        return sentences.at(index - 1).startMs;
    if (index == 0)
        return std::nullopt;
    const qint64 at = positionMs - delayMs;
    std::optional<qint64> best;
    for (const S &s : sentences)
        if (s.startMs <= at && (!best || s.startMs > *best))
            best = s.startMs;
    return best;
}

// Start of the sentence after the current one; at the last sentence its own
// start. With no current sentence it is the first sentence that starts after
// the position (not the film's first), none when the position is past them all.
template<typename S>
std::optional<qint64> nextStart(const QList<S> &sentences, const S &currentSentence,
                                qint64 positionMs, qint64 delayMs)
{
    if (sentences.isEmpty())
        return std::nullopt;
    const qsizetype index = indexOf(sentences, currentSentence);
    if (index >= 0) {
        if (index < sentences.size() - 1)
            return sentences.at(index + 1).startMs;
        return sentences.last().startMs;
    }
    const qint64 at = positionMs - delayMs;
    std::optional<qint64> best;
    for (const S &s : sentences)
        if (s.startMs > at && (!best || s.startMs < *best))
            best = s.startMs;
    return best;
}

// The catalogue player's rules, which stay right when sentences overlap.
// The current sentence is the latest-started one holding position - delay
// (the first in list order among equal starts).
template<typename S>
std::optional<S> latestCurrent(const QList<S> &sentences, qint64 atMs)
{
    const S *best = nullptr;
    for (const S &s : sentences)
        if (s.startMs <= atMs && atMs < s.endMs && (!best || s.startMs > best->startMs))
            best = &s;
    return best ? std::optional<S>(*best) : std::nullopt;
}

// The first start after both the current sentence's start and the point
// reached (position - delay, or the last start stepped to); either may be
// unknown. A start equal to the current one is skipped.
template<typename S>
std::optional<qint64> nextStartAfter(const QList<S> &sentences, std::optional<qint64> currentStart,
                                     std::optional<qint64> atMs)
{
    std::optional<qint64> bound = currentStart;
    if (atMs && (!bound || *atMs > *bound))
        bound = atMs;
    std::optional<qint64> best;
    for (const S &s : sentences)
        if ((!bound || s.startMs > *bound) && (!best || s.startMs < *best))
            best = s.startMs;
    return best;
}

// The last start before the current sentence's start; with no current
// sentence, the last start before the point reached.
template<typename S>
std::optional<qint64> prevStartBefore(const QList<S> &sentences, std::optional<qint64> currentStart,
                                      std::optional<qint64> atMs)
{
    const std::optional<qint64> bound = currentStart ? currentStart : atMs;
    if (!bound)
        return std::nullopt;
    std::optional<qint64> best;
    for (const S &s : sentences)
        if (s.startMs < *bound && (!best || s.startMs > *best))
            best = s.startMs;
    return best;
}

// Every seek stays inside the medium; an unknown duration (0 or less) bounds
// only below.
inline qint64 clampSeek(qint64 targetMs, qint64 durationMs)
{
    if (durationMs > 0)
        targetMs = std::min(targetMs, durationMs);
    return std::max<qint64>(targetMs, 0);
}

} // namespace SentenceNavigation

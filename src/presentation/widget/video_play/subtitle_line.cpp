/*
 * Splits a sentence into words and follows one press over them. New text or tips rebuild the words
 * and drop the selection; touch() then marks words, and release() ends the press with either a
 * text to look up or a tip to open. lines() and selectedWords() are built from the same word list,
 * and the index ties them together.
 */
#include "widget/video_play/subtitle_line.h"

#include <QDebug>

SubtitleLine::SubtitleLine(QObject *parent)
    : QObject(parent)
{
    _retokenize();
}

void SubtitleLine::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
    _retokenize();
}

void SubtitleLine::setTips(const QVariantList &tips)
{
    if (tips == _tips)
        return;
    _tips = tips;
    emit tipsChanged();
    _retokenize();
}

void SubtitleLine::_retokenize()
{
    // Every tip adds a key, even an incomplete one, because lines() uses a word's tipIndex as a
    // position in _tips.
    QList<SubtitleTipKey> keys;
    keys.reserve(_tips.size());
    for (const QVariant &tip : std::as_const(_tips)) {
        const QVariantMap map = tip.toMap();
        SubtitleTipKey key;
        const QVariant index = map.value(QStringLiteral("si"));
        if (index.isValid() && !index.isNull())
            key.wordIndex = index.toInt();
        const QVariant description = map.value(QStringLiteral("d"));
        key.hasDescription = description.isValid() && !description.isNull();
        keys.append(key);
    }
    _words = SubtitleWords::tokenize(_text, keys);
    _selection.clear();
    emit linesChanged();
    emit selectionChanged();
}

QVariantList SubtitleLine::lines() const
{
    QVariantList out;
    for (const auto &line : SubtitleWords::lines(_words)) {
        QVariantList words;
        for (const SubtitleWord &w : line) {
            words.append(QVariantMap{
                {QStringLiteral("index"), w.index},
                {QStringLiteral("text"), w.text},
                {QStringLiteral("tip"), w.tipIndex ? _tips.at(*w.tipIndex) : QVariant()},
            });
        }
        out.append(QVariant(words));
    }
    return out;
}

QVariantList SubtitleLine::selectedWords() const
{
    QVariantList out;
    out.reserve(_words.size());
    for (const SubtitleWord &w : _words)
        out.append(w.selected);
    return out;
}

void SubtitleLine::touch(int index)
{
    if (_selection.touch(_words, index))
        emit selectionChanged();
}

void SubtitleLine::release()
{
    // Found before _selection.release() is given the words, as their marks may not outlast it.
    int firstTip = -1;
    for (const SubtitleWord &w : std::as_const(_words))
        if (w.selected && w.tipIndex && firstTip < 0)
            firstTip = w.index;
    const auto released = _selection.release(_words);
    emit selectionChanged();
    // A look-up takes precedence; the tip opens only when there is nothing to look up.
    if (released.lookUp)
        emit selected(released.text);
    else if (firstTip >= 0)
        emit tipTapped(firstTip);
}

void SubtitleLine::cancel()
{
    // The marks stay as they are, and no signal is sent.
    qDebug().noquote() << "onPointerCancel ";
}

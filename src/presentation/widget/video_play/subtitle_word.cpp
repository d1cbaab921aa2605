/*
 * Cuts a sentence into a flat list of words, ties each word to its tip by word number, and tracks
 * which words one press has marked. The position in that list is the index that touch expects, so
 * touch and release need the list tokenize returned, not the per-line copies made by lines.
 */
#include "widget/video_play/subtitle_word.h"

#include <QDebug>

namespace SubtitleWords {

QList<SubtitleWord> tokenize(const QString &text, const QList<SubtitleTipKey> &tips)
{
    QString prepared = text;
    // Without this step a "\r" would stay glued to the word before the break.
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prepared.replace(QStringLiteral("\n"), QStringLiteral(" \n "));
    const QStringList tokens = prepared.split(QLatin1Char(' '), Qt::KeepEmptyParts);

    QList<SubtitleWord> words;
    words.reserve(tokens.size());
    int counter = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        SubtitleWord word;
        word.index = i;
        word.text = tokens.at(i);
        if (!word.isLineBreak()) {
            // Word numbers start at 1 and skip breaks, while index starts at 0 and counts them.
            // "a", two spaces, "b\nc" gives a=1, an empty word=2, b=3, c=4.
            ++counter;
            int found = -1;
            int matches = 0;
            for (int t = 0; t < tips.size(); ++t) {
                if (tips.at(t).hasDescription && tips.at(t).wordIndex == counter) {
                    found = t;
                    ++matches;
                }
            }
            if (matches == 1)
                word.tipIndex = found;
        }
        words.append(word);
    }
    return words;
}

QList<QList<SubtitleWord>> lines(const QList<SubtitleWord> &words)
{
    // Starting with one line means empty input yields one empty line, and a trailing break adds
    // another.
    QList<QList<SubtitleWord>> out(1);
    for (const SubtitleWord &word : words) {
        if (word.isLineBreak())
            out.append(QList<SubtitleWord>());
        else
            out.last().append(word);
    }
    return out;
}

} // namespace SubtitleWords

bool SubtitleSelection::touch(QList<SubtitleWord> &words, int index)
{
    if (index < 0 || index >= words.size() || words.at(index).isLineBreak()
        || _touched.contains(index))
        return false;
    _touched.insert(index);
    qDebug().noquote() << "selected : " << index;
    words[index].selected = true;
    return true;
}

SubtitleSelection::Released SubtitleSelection::release(QList<SubtitleWord> &words)
{
    qDebug().noquote() << "_clearSelection";
    Released out;
    for (SubtitleWord &word : words) {
        if (!word.selected)
            continue;
        out.text += word.text + QLatin1Char(' ');
        ++out.count;
        if (!word.tipIndex)
            out.lookUp = true;
        word.selected = false;
    }
    qDebug().noquote() << "selectedText : " << out.text << " , " << out.count;
    // Forgetting the touched indexes lets the next press mark the same words again.
    _touched.clear();
    return out;
}

#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One token of the displayed English sentence. `tipIndex` points into the
// sentence's word tips; the token is a tip word only when exactly one tip with a
// description carries its word number.
struct SubtitleWord
{
    int index = 0;
    QString text;
    bool selected = false;
    std::optional<int> tipIndex;

    bool isLineBreak() const { return text == QLatin1String("\n"); }
    bool operator==(const SubtitleWord &) const = default;
};

// What the tokeniser needs to know of a tip.
struct SubtitleTipKey
{
    std::optional<int> wordIndex;
    bool hasDescription = false;
};

namespace SubtitleWords {

// Splits at every single space after "\r\n" -> "\n" -> " \n "; empty tokens stay
// tokens and count as words, "\n" tokens do not.
QList<SubtitleWord> tokenize(const QString &text, const QList<SubtitleTipKey> &tips);

// The tokens cut into lines at the "\n" tokens (which are dropped).
QList<QList<SubtitleWord>> lines(const QList<SubtitleWord> &words);

} // namespace SubtitleWords

// The press-to-release marks of one selection.
class SubtitleSelection
{
public:
    struct Released
    {
        QString text;      // selected words in sentence order, each followed by one space
        int count = 0;     // number of selected words
        bool lookUp = false; // at least one selected word carries no tip
    };

    // Marks the word at index; false when it was already touched by this press.
    bool touch(QList<SubtitleWord> &words, int index);
    Released release(QList<SubtitleWord> &words);
    void clear() { _touched.clear(); }

private:
    QSet<int> _touched;
};

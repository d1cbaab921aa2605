#pragma once

#include "widget/video_play/subtitle_word.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The word model behind SubtitleWidget: tokens of the English sentence, the
// marks of the current press and the selected text on release. The view only
// reports which token lies under the pointer.
class SubtitleLine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Tips in their JSON form: "wt" text, "si" word number, "tt" kind, "d" description, "e" entry.
    Q_PROPERTY(QVariantList tips READ tips WRITE setTips NOTIFY tipsChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(int wordCount READ wordCount NOTIFY linesChanged)
    // One flag per token, by index. Kept apart from the lines so that marking a
    // word during a drag never rebuilds (and so never moves) the word boxes.
    Q_PROPERTY(QVariantList selectedWords READ selectedWords NOTIFY selectionChanged)

public:
    explicit SubtitleLine(QObject *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    QVariantList tips() const { return _tips; }
    void setTips(const QVariantList &tips);

    // Each line is a list of {index, text, tip (the tip's map or null)}.
    QVariantList lines() const;
    QVariantList selectedWords() const;
    int wordCount() const { return int(_words.size()); }
    const QList<SubtitleWord> &words() const { return _words; }

    Q_INVOKABLE void touch(int index);
    Q_INVOKABLE void release();
    Q_INVOKABLE void cancel();

signals:
    void textChanged();
    void tipsChanged();
    void linesChanged();
    void selectionChanged();
    // Words to look up, each followed by one space.
    void selected(const QString &text);
    // A press that marked only tip words: the first of them opens its tip.
    void tipTapped(int index);

private:
    void _retokenize();

    QString _text;
    QVariantList _tips;
    QList<SubtitleWord> _words;
    SubtitleSelection _selection;
};

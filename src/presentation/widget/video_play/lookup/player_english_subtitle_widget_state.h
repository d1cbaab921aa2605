#pragma once

#include "core/models/vesk_sentence.h"
#include "presentation/base/screen_state.h"
#include "widget/video_play/lookup/player_english_subtitle_view_model.h"

#include <QFuture>
#include <QtQml/qqmlregistration.h>

// The English line's look-up component: gets its own view model from the
// factory (viewModelType "PlayerEnglishSubtitleViewModel"), runs a selection
// through it, and says when its popups should open.
class PlayerEnglishSubtitleWidgetState : public ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VeskSentence sentence READ sentence WRITE setSentence NOTIFY sentenceChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(PlayerEnglishSubtitleViewModel *lookup READ lookup NOTIFY viewModelChanged)
    // The record of the last build (the empty record before the view model exists).
    Q_PROPERTY(PlayerEnglishSubtitleData record READ data NOTIFY dataChanged)
    // The strip shows only while the sentence of the selection is still current.
    Q_PROPERTY(bool showTranslationStrip READ showTranslationStrip NOTIFY dataChanged)

public:
    explicit PlayerEnglishSubtitleWidgetState(QQuickItem *parent = nullptr);

    VeskSentence sentence() const { return _sentence; }
    void setSentence(const VeskSentence &sentence);
    QString selectedText() const { return _selectedText; }
    VeskSentence selectedSentence() const { return _selectedSentence; }
    PlayerEnglishSubtitleViewModel *lookup() const;
    PlayerEnglishSubtitleData data() const;
    bool showTranslationStrip() const;

    // The selection of the English line (its words, each followed by a space).
    Q_INVOKABLE void select(const QString &text);
    QFuture<void> selectAsync(const QString &text);
    // The details bar of an entries page: the server's full entry.
    Q_INVOKABLE void showDetails(qint64 entryId);
    // The lines of an entries page, definitions by position (absent counts
    // as 0): {text: "1- ...", secondary (absent when the entry has none)}.
    Q_INVOKABLE static QVariantList definitionLines(const QVariantMap &entry);

signals:
    void sentenceChanged();
    void selectionChanged();
    void dataChanged();
    // The learner has made a selection (the catalogue player pauses with it).
    void wordsSelected();
    // A look-up has ended: the entries popup opens when it has entries.
    void liteTooltipRequested();
    // A details request has ended: the entry popup opens when it has the entry.
    void entryTooltipRequested();

private:
    void _listen();

    VeskSentence _sentence;
    VeskSentence _selectedSentence;
    QString _selectedText;
    QMetaObject::Connection _listener;
};

/*
 * Links the English line to its look-up view model: a selection goes in, and signals ask for the
 * popups once the matching request has ended. The record and the strip's visibility both notify
 * through dataChanged, so it is emitted for a new view model, state, sentence or selection. An
 * entry's definitions are also turned into numbered lines here.
 */
#include "widget/video_play/lookup/player_english_subtitle_widget_state.h"

#include <QDebug>

#include <algorithm>

PlayerEnglishSubtitleWidgetState::PlayerEnglishSubtitleWidgetState(QQuickItem *parent) : ScreenState(parent)
{
    setViewModelType(QStringLiteral("PlayerEnglishSubtitleViewModel"));
    connect(this, &ScreenState::viewModelChanged, this, &PlayerEnglishSubtitleWidgetState::_listen);
}

void PlayerEnglishSubtitleWidgetState::_listen()
{
    // Drops the former view model's listener, so its changes no longer reach this component.
    if (_listener)
        disconnect(_listener);
    if (auto *vm = lookup()) {
        _listener = vm->addListener([this] { emit dataChanged(); });
        vm->init();
    }
    emit dataChanged();
}

PlayerEnglishSubtitleViewModel *PlayerEnglishSubtitleWidgetState::lookup() const
{
    return qobject_cast<PlayerEnglishSubtitleViewModel *>(viewModel());
}

PlayerEnglishSubtitleData PlayerEnglishSubtitleWidgetState::data() const
{
    auto *vm = lookup();
    return vm ? vm->value() : PlayerEnglishSubtitleData{};
}

void PlayerEnglishSubtitleWidgetState::setSentence(const VeskSentence &sentence)
{
    if (sentence == _sentence)
        return;
    _sentence = sentence;
    emit sentenceChanged();
    emit dataChanged();
}

bool PlayerEnglishSubtitleWidgetState::showTranslationStrip() const
{
    return !data().translatedSource().isEmpty() && _selectedSentence == _sentence;
}

void PlayerEnglishSubtitleWidgetState::select(const QString &text) { selectAsync(text); }

QFuture<void> PlayerEnglishSubtitleWidgetState::selectAsync(const QString &text)
{
    _selectedText = text;
    emit wordsSelected();
    // Set after wordsSelected, so a sentence changed by a directly connected slot is the one the
    // selection belongs to.
    _selectedSentence = _sentence;
    emit selectionChanged();
    emit dataChanged();
    qDebug().noquote() << "selectedText :: " + text;
    auto *vm = lookup();
    if (!vm)
        return QtFuture::makeReadyFuture();
    // An outdated search finishes normally too, so the signal can arrive while a newer one is
    // still running; the popup has to go by the record.
    return vm->searchWordInLiteDb(text).then(this, [this, text] {
        qDebug().noquote() << "selectedTextt :: " + text;
        emit liteTooltipRequested();
    });
}

void PlayerEnglishSubtitleWidgetState::showDetails(qint64 entryId)
{
    auto *vm = lookup();
    if (!vm)
        return;
    vm->getDictionaryEntry(entryId).then(this, [this] { emit entryTooltipRequested(); });
}

QVariantList PlayerEnglishSubtitleWidgetState::definitionLines(const QVariantMap &entry)
{
    QVariantList definitions = entry.value(QStringLiteral("d")).toList();
    // The sort is stable, so definitions with equal positions keep their given order. The number
    // counts lines and does not show the position: positions 2, absent, 1 are ordered absent, 1, 2
    // and numbered 1, 2, 3.
    std::stable_sort(definitions.begin(), definitions.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("p")).toInt() < b.toMap().value(QStringLiteral("p")).toInt();
    });
    QVariantList lines;
    int number = 0;
    for (const QVariant &item : std::as_const(definitions)) {
        const QVariantMap definition = item.toMap();
        QVariantMap line{{QStringLiteral("text"), QString::number(++number) + QStringLiteral("- ")
                                                      + definition.value(QStringLiteral("t")).toString()}};
        if (definition.contains(QStringLiteral("ot")) && !definition.value(QStringLiteral("ot")).isNull())
            line.insert(QStringLiteral("secondary"), definition.value(QStringLiteral("ot")).toString());
        lines.append(line);
    }
    return lines;
}

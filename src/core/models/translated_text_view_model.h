#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The translation state of a sentence in the players.
class TranslatedTextViewModel
{
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString translation READ translationValue)
    Q_PROPERTY(bool isPending READ isPending)
    Q_PROPERTY(bool canned MEMBER canned)

public:
    // The source text.
    QString text;
    // Absent while the translation is pending.
    std::optional<QString> translation;
    // The translation is a canned answer of the "test" environment, not the service's.
    bool canned = false;

    TranslatedTextViewModel() = default;
    explicit TranslatedTextViewModel(QString text, std::optional<QString> translation = std::nullopt, bool canned = false)
        : text(std::move(text)), translation(std::move(translation)), canned(canned) {}

    bool isPending() const { return !translation.has_value(); }

    bool operator==(const TranslatedTextViewModel &o) const
    {
        return text == o.text && translation == o.translation && canned == o.canned;
    }
    bool operator!=(const TranslatedTextViewModel &o) const { return !(*this == o); }

    QString translationValue() const { return translation.value_or(QString()); }
};

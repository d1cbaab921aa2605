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

public:
    // The source text.
    QString text;
    // Absent while the translation is pending.
    std::optional<QString> translation;

    TranslatedTextViewModel() = default;
    explicit TranslatedTextViewModel(QString text, std::optional<QString> translation = std::nullopt)
        : text(std::move(text)), translation(std::move(translation)) {}

    bool isPending() const { return !translation.has_value(); }

    bool operator==(const TranslatedTextViewModel &o) const { return text == o.text && translation == o.translation; }
    bool operator!=(const TranslatedTextViewModel &o) const { return !(*this == o); }

    QString translationValue() const { return translation.value_or(QString()); }
};

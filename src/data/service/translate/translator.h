#pragma once

#include "core/models/result.h"

#include <QFuture>
#include <QString>

// A text and its translation, as the translation service gave them back.
struct Translation
{
    QString source;
    QString text;

    bool operator==(const Translation &o) const { return source == o.source && text == o.text; }
};

// The online translation client of the players: one request per text. A failure
// comes back as a failed result whose message says what went wrong.
class Translator
{
public:
    virtual ~Translator() = default;
    virtual QFuture<Result<Translation>> translate(const QString &text, const QString &from, const QString &to) = 0;
};

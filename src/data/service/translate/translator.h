#pragma once

#include "core/models/result.h"

#include <QFuture>
#include <QString>

// A text and its translation, as the translation service gave them back.
struct Translation
{
    QString source;
    QString text;
    // A canned answer of the "test" environment, not the service's: the views say so.
    bool canned = false;

    bool operator==(const Translation &o) const { return source == o.source && text == o.text && canned == o.canned; }
};

// The online translation client of the players: one request per text. A failure
// comes back as a failed result whose message says what went wrong.
class Translator
{
public:
    virtual ~Translator() = default;
    virtual QFuture<Result<Translation>> translate(const QString &text, const QString &from, const QString &to) = 0;
};

#pragma once

#include "core/util/json/json_value.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// A word in the Leitner box, found by its box key in the box "leitnerWord".
class LeitnerWord
{
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int step MEMBER step)
    Q_PROPERTY(int wrongCount MEMBER wrongCount)
    Q_PROPERTY(QString entryTitle MEMBER entryTitle)
    Q_PROPERTY(QDateTime dateEnterStep MEMBER dateEnterStep)
    Q_PROPERTY(int entryId MEMBER entryId)

public:
    // Not used for look-up.
    int id = 0;
    int step = 1;
    int wrongCount = 0;
    QString entryTitle;
    // When the word entered its current step.
    QDateTime dateEnterStep;
    int entryId = 0;

    LeitnerWord() = default;
    LeitnerWord(int id, int step, int wrongCount, QString entryTitle, QDateTime dateEnterStep, int entryId)
        : id(id), step(step), wrongCount(wrongCount), entryTitle(std::move(entryTitle)),
          dateEnterStep(std::move(dateEnterStep)), entryId(entryId) {}

    // A new word in step 1 (the caller passes now, in local time).
    static LeitnerWord build(const QString &entryTitle, int entryId, const QDateTime &date)
    {
        return LeitnerWord(0, 1, 0, entryTitle, date, entryId);
    }

    JsonValue toJson() const;
    QString toString() const;
};

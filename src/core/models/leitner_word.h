#pragma once

#include "store/object/kesto_object.h"
#include "core/util/json/json_value.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// A word in the Leitner box, found by its box key in the box "leitnerWord".
class LeitnerWord : public KestoObject
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 step MEMBER step)
    Q_PROPERTY(qint64 wrongCount MEMBER wrongCount)
    Q_PROPERTY(QString entryTitle MEMBER entryTitle)
    Q_PROPERTY(QDateTime dateEnterStep MEMBER dateEnterStep)
    Q_PROPERTY(qint64 entryId MEMBER entryId)

public:
    // Not used for look-up.
    qint64 id = 0;
    qint64 step = 1;
    qint64 wrongCount = 0;
    QString entryTitle;
    // When the word entered its current step.
    QDateTime dateEnterStep;
    qint64 entryId = 0;

    LeitnerWord() = default;
    LeitnerWord(qint64 id, qint64 step, qint64 wrongCount, QString entryTitle, QDateTime dateEnterStep, qint64 entryId)
        : id(id), step(step), wrongCount(wrongCount), entryTitle(std::move(entryTitle)),
          dateEnterStep(std::move(dateEnterStep)), entryId(entryId) {}

    // A new word in step 1 (the caller passes now, in local time).
    static LeitnerWord build(const QString &entryTitle, qint64 entryId, const QDateTime &date)
    {
        return LeitnerWord(0, 1, 0, entryTitle, date, entryId);
    }

    JsonValue toJson() const;
    QString toString() const;
};

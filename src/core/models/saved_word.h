#pragma once

#include "store/object/kesto_object.h"
#include "core/util/json/json_value.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// A word saved into a category; kept only inside its `SavedWordCategory`.
class SavedWord : public KestoObject
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 viewOrder MEMBER viewOrder)
    Q_PROPERTY(qint64 wrongCount MEMBER wrongCount)
    Q_PROPERTY(QString entryTitle MEMBER entryTitle)
    Q_PROPERTY(qint64 entryId MEMBER entryId)
    Q_PROPERTY(QDateTime dateSaved MEMBER dateSaved)

public:
    // The entry id again.
    qint64 id = 0;
    qint64 viewOrder = 0;
    qint64 wrongCount = 0;
    QString entryTitle;
    // A category holds each entry id at most once.
    qint64 entryId = 0;
    QDateTime dateSaved;

    SavedWord() = default;
    SavedWord(qint64 id, qint64 viewOrder, qint64 wrongCount, QString entryTitle, qint64 entryId, QDateTime dateSaved)
        : id(id), viewOrder(viewOrder), wrongCount(wrongCount), entryTitle(std::move(entryTitle)), entryId(entryId),
          dateSaved(std::move(dateSaved)) {}

    // A newly saved word of a dictionary entry (the caller passes now, in local time).
    static SavedWord build(const QString &entryTitle, qint64 entryId, const QDateTime &date)
    {
        return SavedWord(entryId, 0, 0, entryTitle, entryId, date);
    }

    JsonValue toJson() const;
    QString toString() const;
};

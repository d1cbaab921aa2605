#pragma once

#include "core/util/json/json_value.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// A word saved into a category; kept only inside its `SavedWordCategory`.
class SavedWord
{
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int viewOrder MEMBER viewOrder)
    Q_PROPERTY(int wrongCount MEMBER wrongCount)
    Q_PROPERTY(QString entryTitle MEMBER entryTitle)
    Q_PROPERTY(int entryId MEMBER entryId)
    Q_PROPERTY(QDateTime dateSaved MEMBER dateSaved)

public:
    // The entry id again.
    int id = 0;
    int viewOrder = 0;
    int wrongCount = 0;
    QString entryTitle;
    // A category holds each entry id at most once.
    int entryId = 0;
    QDateTime dateSaved;

    SavedWord() = default;
    SavedWord(int id, int viewOrder, int wrongCount, QString entryTitle, int entryId, QDateTime dateSaved)
        : id(id), viewOrder(viewOrder), wrongCount(wrongCount), entryTitle(std::move(entryTitle)), entryId(entryId),
          dateSaved(std::move(dateSaved)) {}

    // A newly saved word of a dictionary entry (the caller passes now, in local time).
    static SavedWord build(const QString &entryTitle, int entryId, const QDateTime &date)
    {
        return SavedWord(entryId, 0, 0, entryTitle, entryId, date);
    }

    JsonValue toJson() const;
    QString toString() const;
};

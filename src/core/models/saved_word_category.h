#pragma once

#include "store/object/kesto_object.h"
#include "core/models/saved_word.h"

#include <QList>
#include <QString>

// A named category of saved words, found by its box key in the box "savedWordCategory".
class SavedWordCategory : public KestoObject
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QList<SavedWord> words READ wordsValue)
    Q_PROPERTY(qint64 viewOrder MEMBER viewOrder)

public:
    // viewOrder of the default category and of categories the learner adds.
    static constexpr int kDefaultCategoryViewOrder = 1;
    static constexpr int kAddedCategoryViewOrder = 2;

    // Not used for look-up.
    qint64 id = 0;
    QString name;
    // In the order saved.
    QList<SavedWord> words;
    qint64 viewOrder = kAddedCategoryViewOrder;

    SavedWordCategory() = default;
    SavedWordCategory(qint64 id, QString name, QList<SavedWord> words, qint64 viewOrder)
        : id(id), name(std::move(name)), words(std::move(words)), viewOrder(viewOrder) {}
    // A new, empty category.
    SavedWordCategory(QString name, qint64 viewOrder) : name(std::move(name)), viewOrder(viewOrder) {}

    JsonValue toJson() const;
    QString toString() const;

    QList<SavedWord> wordsValue() const { return words; }
};

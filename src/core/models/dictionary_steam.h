#pragma once

#include "store/object/kesto_object.h"
#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

#include <optional>

// A word form under which a dictionary entry is found.
class DictionarySteam : public KestoObject
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QVariant entryId READ entryIdValue)
    Q_PROPERTY(QString entryText READ entryTextValue)

public:
    qint64 id = 0;
    QString text;
    // Set by the word-form search from the entry that holds the form; not stored.
    std::optional<qint64> entryId;
    // In memory only: neither encoded nor stored.
    std::optional<QString> entryText;

    DictionarySteam() = default;
    DictionarySteam(qint64 id, QString text, std::optional<qint64> entryId = std::nullopt,
                    std::optional<QString> entryText = std::nullopt)
        : id(id), text(std::move(text)), entryId(entryId), entryText(std::move(entryText)) {}

    static DictionarySteam fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    QVariant entryIdValue() const { return entryId ? QVariant(*entryId) : QVariant(); }
    QString entryTextValue() const { return entryText.value_or(QString()); }
};

#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The pages of WordTipEntryWidget, from an entry in its JSON form: one page per
// definition, ordered by position (absent counts as 0).
class DictionaryEntryPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Each page: {"heading", "examples" (list), "prepositions" (list)}.
    Q_INVOKABLE static QVariantList pages(const QVariantMap &entry);
    static QString heading(int number, const QVariantMap &definition);
};

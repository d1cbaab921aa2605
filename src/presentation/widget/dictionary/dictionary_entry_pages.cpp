/*
 * Builds the display pages of a dictionary entry: pages() sorts the definitions by position,
 * numbers them from 1 and has heading() compose each title.
 */
#include "widget/dictionary/dictionary_entry_pages.h"

#include <algorithm>

QString DictionaryEntryPages::heading(int number, const QVariantMap &definition)
{
    QString out = QString::number(number) + QStringLiteral("- ")
        + definition.value(QStringLiteral("t")).toString();
    const QString secondary = definition.value(QStringLiteral("ot")).toString();
    // For number 2, "t" run and "ot" dash this gives "2- run (dash) ", trailing space included;
    // without "ot" it stays "2- run".
    if (!secondary.isEmpty())
        out += QStringLiteral(" (") + secondary + QStringLiteral(") ");
    return out;
}

QVariantList DictionaryEntryPages::pages(const QVariantMap &entry)
{
    QVariantList definitions = entry.value(QStringLiteral("d")).toList();
    // Stable, so definitions with equal positions keep the entry's order: positions 2, absent, 1
    // come out as absent, 1, 2 and are numbered 1, 2, 3.
    std::stable_sort(definitions.begin(), definitions.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("p")).toInt() < b.toMap().value(QStringLiteral("p")).toInt();
    });
    QVariantList out;
    int number = 0;
    for (const QVariant &d : std::as_const(definitions)) {
        const QVariantMap definition = d.toMap();
        out.append(QVariantMap{
            {QStringLiteral("heading"), heading(++number, definition)},
            {QStringLiteral("examples"), definition.value(QStringLiteral("e")).toList()},
            {QStringLiteral("prepositions"), definition.value(QStringLiteral("pr")).toList()},
        });
    }
    return out;
}

/*
 * Splits one table of rows into three parallel lists, so that a code serves directly as the index
 * into both name lists.
 */
#include "core/models/enum_names.h"

EnumNames::EnumNames(std::initializer_list<EnumNamesRow> rows)
{
    _entries.reserve(qsizetype(rows.size()));
    _englishNames.reserve(qsizetype(rows.size()));
    _localNames.reserve(qsizetype(rows.size()));
    for (const EnumNamesRow &row : rows) {
        // Names are looked up by position, so row 0 must hold code 0, row 1 code 1 and so on; a
        // gap would shift the names after it. Q_ASSERT checks this only in builds with assertions
        // enabled.
        Q_ASSERT(row.code == _entries.size());
        _entries.append({row.code, row.name});
        _englishNames.append(QString::fromUtf8(row.englishName));
        _localNames.append(QString::fromUtf8(row.localName));
    }
}

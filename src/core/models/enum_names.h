#pragma once

#include "core/models/enum_meta.h"

#include <initializer_list>

// One value of an enumeration whose code is its position: the value's name and
// its English and Persian names for the screens.
struct EnumNamesRow
{
    int code;
    const char *name;
    const char *englishName;
    const char *localName; // UTF-8
};

// The EnumMeta entries and both name lookups of such an enumeration, from one
// table of rows in code order.
class EnumNames
{
public:
    EnumNames(std::initializer_list<EnumNamesRow> rows);

    const QList<EnumEntry> &entries() const { return _entries; }
    // "" for a code outside the table.
    QString englishName(int code) const { return _englishNames.value(code); }
    QString localName(int code) const { return _localNames.value(code); }

private:
    QList<EnumEntry> _entries;
    QStringList _englishNames;
    QStringList _localNames;
};

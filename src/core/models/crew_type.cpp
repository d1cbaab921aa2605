/*
 * Lists the crew roles with their numeric codes and names, in a list built once.
 */
#include "core/models/crew_type.h"

const QList<EnumEntry> &EnumMeta<CrewType>::entries()
{
    static const QList<EnumEntry> list = {
        {0, "Unknown"},
        {1, "Director"},
        {2, "Creator"},
        {3, "Writer"},
        {4, "Actor"},
    };
    return list;
}

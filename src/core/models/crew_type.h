#pragma once

#include "core/models/enum_meta.h"

// Role of a person credited on a catalogue item; the code is the position.
enum class CrewType {
    Unknown = 0,
    Director = 1,
    Creator = 2,
    Writer = 3,
    Actor = 4,
};

template<>
struct EnumMeta<CrewType>
{
    static const char *typeName() { return "CrewType"; }
    static const QList<EnumEntry> &entries();
};

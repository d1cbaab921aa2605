#pragma once

#include "core/models/dictionary_steam.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `DictionarySteam` under type id 2.
class DictionarySteamAdapter final : public RecordAdapter<DictionarySteam>
{
public:
    static constexpr int kTypeId = 2;
    // Fields written per record.
    static constexpr int kFieldCount = 2;

    DictionarySteamAdapter() : RecordAdapter(kTypeId) {}

    DictionarySteam read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const DictionarySteam &s) override;
};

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

    // The text of a stored word form (after its type byte), with the checks reading the whole form
    // makes of its fields, without building the form.
    static QString readText(BinaryReader &reader);

    DictionarySteam read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const DictionarySteam &s) override;
};

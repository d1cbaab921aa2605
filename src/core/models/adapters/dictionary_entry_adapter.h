#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `DictionaryEntry` under type id 0.
class DictionaryEntryAdapter final : public RecordAdapter<DictionaryEntry>
{
public:
    static constexpr int kTypeId = 0;
    // Fields written per record.
    static constexpr int kFieldCount = 4;

    DictionaryEntryAdapter() : RecordAdapter(kTypeId) {}

    DictionaryEntry read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const DictionaryEntry &e) override;
};

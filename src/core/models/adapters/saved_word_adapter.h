#pragma once

#include "core/models/saved_word.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `SavedWord` under type id 5.
class SavedWordAdapter final : public RecordAdapter<SavedWord>
{
public:
    static constexpr int kTypeId = 5;
    // Fields written per record.
    static constexpr int kFieldCount = 6;

    SavedWordAdapter() : RecordAdapter(kTypeId) {}

    SavedWord read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const SavedWord &w) override;
};

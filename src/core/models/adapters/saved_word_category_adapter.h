#pragma once

#include "core/models/saved_word_category.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `SavedWordCategory` under type id 6.
class SavedWordCategoryAdapter final : public RecordAdapter<SavedWordCategory>
{
public:
    static constexpr int kTypeId = 6;
    // Fields written per record.
    static constexpr int kFieldCount = 4;

    SavedWordCategoryAdapter() : RecordAdapter(kTypeId) {}

    SavedWordCategory read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const SavedWordCategory &c) override;
};

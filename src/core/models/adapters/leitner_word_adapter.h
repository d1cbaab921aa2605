#pragma once

#include "core/models/leitner_word.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `LeitnerWord` under type id 7.
class LeitnerWordAdapter final : public RecordAdapter<LeitnerWord>
{
public:
    static constexpr int kTypeId = 7;
    // Fields written per record.
    static constexpr int kFieldCount = 6;

    LeitnerWordAdapter() : RecordAdapter(kTypeId) {}

    LeitnerWord read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const LeitnerWord &w) override;
};

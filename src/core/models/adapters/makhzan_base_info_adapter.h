#pragma once

#include "core/models/makhzan_base_info.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `MakhzanBaseInfo` under type id 4.
class MakhzanBaseInfoAdapter final : public RecordAdapter<MakhzanBaseInfo>
{
public:
    static constexpr int kTypeId = 4;
    // Fields written per record.
    static constexpr int kFieldCount = 2;

    MakhzanBaseInfoAdapter() : RecordAdapter(kTypeId) {}

    MakhzanBaseInfo read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const MakhzanBaseInfo &i) override;
};

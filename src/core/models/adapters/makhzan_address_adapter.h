#pragma once

#include "core/models/makhzan_address.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `MakhzanAddress` under type id 3.
class MakhzanAddressAdapter final : public RecordAdapter<MakhzanAddress>
{
public:
    static constexpr int kTypeId = 3;
    // Fields written per record.
    static constexpr int kFieldCount = 3;

    MakhzanAddressAdapter() : RecordAdapter(kTypeId) {}

    MakhzanAddress read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const MakhzanAddress &a) override;
};
